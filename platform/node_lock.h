// The lock that lets one node at a time use what all nodes share: the
// packet directory and CUSTOM.LST of one door directory. A lock file in the
// door's home, held by the open file, so a node that dies (even by kill -9)
// gives it back with its descriptors.
#pragma once

#include <string>

namespace platform {

// The node lock: the real one on a lock file, or a test's fake.
class NodeLock {
 public:
  virtual ~NodeLock() = default;

  // Takes the lock of the file `path` (created readable by its owner only)
  // when no other process holds it, and returns true. Otherwise returns
  // false and goes on waiting for it in the background: the clock's Wait
  // ends once it is taken, and Held() says so. Throws FileError when the
  // file cannot be opened.
  virtual bool Take(const std::string& path) = 0;

  // True while the lock is this process's.
  virtual bool Held() = 0;

  // Gives the lock back, or gives up waiting for it. Never throws.
  virtual void Release() = 0;

  // While held: the note kept in the lock file, what its holder is doing.
  // A holder that ends in order empties it; one that left a note behind
  // died in the middle, and the next holder finishes after it. Throw
  // FileError.
  virtual std::string ReadNote() = 0;
  virtual void WriteNote(const std::string& note) = 0;
};

}  // namespace platform
