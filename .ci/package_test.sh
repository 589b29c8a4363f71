#!/usr/bin/env bash
# The framework as another project gets it, from a build of the tree:
#   - mercador's own sources use only headers that are installed;
#   - installed into a scratch prefix (cmake --install);
#   - every installed header compiles on its own against that prefix alone;
#   - every example door (examples/*/ with a CMakeLists.txt) configures and
#     builds out of the tree by find_package(Door), its tests run, and it
#     builds again by pkg-config alone (every .cpp of its folder but the
#     *_test.cpp, compiled with `pkg-config --cflags --libs door`);
#   - every ```cpp block of docs/guide.md compiles against the install (one
#     that has a main is linked by pkg-config too), and the guide's test runs
#     on the guide's door;
#   - cpack -G DEB makes libdoor-dev with the headers under include/door/,
#     the libraries, the CMake package and door.pc.
# Usage: .ci/package_test.sh BUILD_DIR (the ctest test package_install runs it).
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
jobs=${PACKAGE_TEST_JOBS:-3}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/door-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cxx=${CXX:-c++}

step() { echo "== $*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

step "mercador uses only the framework's public headers"
public=$build/public/headers.txt
[ -s "$public" ] || fail "no list of public headers in $public"
for file in "$source"/purchase/*.cpp "$source"/purchase/*.h "$source"/sales/*.cpp "$source"/sales/*.h; do
  case $file in *_test.cpp | *_test_*.h | *_fixture.h | *_test_support.h) continue ;; esac
  [ -f "$file" ] || continue
  for header in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\(\(door\|dropfile\|platform\|testing\)\/[^"]*\)".*/\1/p' "$file"); do
    grep -q "^$header|" "$public" ||
      fail "${file#"$source"/} includes $header, which is not a public header of the framework"
  done
done

step "install into a scratch prefix"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || {
  cat "$scratch/install.log"; fail "cmake --install"; }
[ -f "$prefix/include/door/door.h" ] || fail "no include/door/door.h in the install"
for folder in platform dropfile testing serial; do
  [ ! -e "$prefix/include/$folder" ] || fail "include/$folder installed outside include/door/"
done

step "each installed header compiles on its own"
(cd "$prefix/include" && find door -name '*.h' ! -name '*_inl.h' | sort) >"$scratch/headers"
[ -s "$scratch/headers" ] || fail "no headers installed"
(cd "$scratch" && xargs -P "$jobs" -I{} sh -c \
  'printf "#include <%s>\n" "$1" | '"$cxx"' -std=c++20 -fsyntax-only -I"$2/include" -x c++ - \
     || { echo "  in $1" >&2; exit 255; }' _ {} "$prefix" <"$scratch/headers") \
  || fail "an installed header does not compile on its own against the install"
echo "$(wc -l <"$scratch/headers") headers"

export PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name door.pc | head -1)")
pkg-config --exists door || fail "pkg-config does not find door in the install"
step "the guide's C++ blocks compile against the install"
guide=$source/docs/guide.md
mkdir "$scratch/guide"
# Each ```cpp block is a whole source file: block N goes to guide/N.cpp.
awk -v dir="$scratch/guide" '
  /^```cpp[[:space:]]*$/ { n++; out = sprintf("%s/%d.cpp", dir, n); inside = 1; next }
  inside && /^```/ { inside = 0; close(out); next }
  inside { print > out }' "$guide"
blocks=("$scratch"/guide/*.cpp)
[ -f "${blocks[0]}" ] || fail "no \`\`\`cpp block in docs/guide.md"
for block in "${blocks[@]}"; do
  if grep -q '^int main(' "$block"; then
    # shellcheck disable=SC2046
    "$cxx" -std=c++20 -o "${block%.cpp}" "$block" $(pkg-config --cflags --libs door)
  else
    # shellcheck disable=SC2046
    "$cxx" -std=c++20 -fsyntax-only "$block" $(pkg-config --cflags door)
  fi || { nl -ba "$block" >&2; fail "block $(basename "$block" .cpp) of docs/guide.md does not compile"; }
done
# The guide's test is of the guide's door: the door's block (its main left
# out) and the test's block are linked with the test kit and run.
door_block=$(grep -l '^int main(' "${blocks[@]}" | head -1 || true)
test_block=$(grep -l '^TEST(' "${blocks[@]}" | head -1 || true)
if [ -n "$door_block" ] && [ -n "$test_block" ]; then
  sed '/^int main(/,$d' "$door_block" >"$scratch/guide/door_call.cpp"
  # shellcheck disable=SC2046
  "$cxx" -std=c++20 -o "$scratch/guide/tests" "$scratch/guide/door_call.cpp" "$test_block" \
    $(pkg-config --cflags --libs door-testkit) -lgtest_main -lgtest -pthread ||
    fail "the guide's door and its test do not link with the test kit"
  "$scratch/guide/tests" >"$scratch/guide/tests.log" 2>&1 || {
    cat "$scratch/guide/tests.log" >&2; fail "the guide's test fails on the guide's door"; }
  echo "the guide's test passed on the guide's door"
fi
echo "${#blocks[@]} blocks"

# One example door, out of the tree: by find_package, its tests, then by
# pkg-config. Its log is $scratch/<name>.log; it fails with the reason last.
example() {
  local dir=$1 name out
  name=$(basename "$dir")
  out=$scratch/$name
  echo "== example $name: find_package(Door)"
  cmake -S "$dir" -B "$out/cmake" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo || { echo "FAILED: $name does not configure against the install"; return 1; }
  cmake --build "$out/cmake" -j 2 || { echo "FAILED: $name does not build against the install"; return 1; }
  if [ -f "$out/cmake/CTestTestfile.cmake" ]; then
    ctest --test-dir "$out/cmake" -j 2 --output-on-failure ||
      { echo "FAILED: the tests of $name fail against the install"; return 1; }
  fi
  echo "== example $name: pkg-config door"
  local sources=() file
  for file in "$dir"*.cpp; do
    case $file in *_test.cpp) ;; *) sources+=("$file") ;; esac
  done
  [ ${#sources[@]} -gt 0 ] || { echo "FAILED: $name has no sources"; return 1; }
  # shellcheck disable=SC2046
  "$cxx" -std=c++20 -o "$out/$name" "${sources[@]}" $(pkg-config --cflags --libs door) ||
    { echo "FAILED: $name does not build by pkg-config"; return 1; }
  [ -x "$out/$name" ] || { echo "FAILED: $name: no program"; return 1; }
}

# The examples are built side by side; each one's log is shown when it fails.
examples=()
pids=()
for dir in "$source"/examples/*/; do
  [ -f "$dir/CMakeLists.txt" ] || continue
  name=$(basename "$dir")
  examples+=("$name")
  example "$dir" >"$scratch/$name.log" 2>&1 &
  pids+=($!)
done
failed=()
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    step "example ${examples[$i]}: built by find_package and by pkg-config"
    grep -E 'tests passed|No tests were found' "$scratch/${examples[$i]}.log" || true
  else
    cat "$scratch/${examples[$i]}.log" >&2
    failed+=("${examples[$i]}")
  fi
done
[ ${#failed[@]} -eq 0 ] || fail "example door(s) that do not build against the install: ${failed[*]}"
[ ${#examples[@]} -gt 0 ] || fail "no example doors in examples/"

step "cpack -G DEB"
(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/deb" \
  >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack -G DEB"; }
deb=$(find "$scratch/deb" -maxdepth 1 -name 'libdoor-dev_*.deb' | head -1)
[ -n "$deb" ] || fail "cpack made no libdoor-dev package"
dpkg -c "$deb" >"$scratch/contents"
for want in ./usr/include/door/door.h ./usr/include/door/platform/files.h \
            ./usr/include/door/testing/scripted_call.h /libdoor.a /libdoor_testkit.a \
            /cmake/Door/DoorConfig.cmake /cmake/Door/DoorTargets.cmake /pkgconfig/door.pc; do
  grep -q -- "$want" "$scratch/contents" || fail "$(basename "$deb") holds no $want"
done
[ "$(dpkg-deb -f "$deb" Package)" = libdoor-dev ] || fail "the package is not named libdoor-dev"
echo "$(basename "$deb"): $(grep -c '' "$scratch/contents") entries"
echo "Package test passed: ${#examples[@]} example door(s) (${examples[*]}) built by find_package and by pkg-config"
