// The door's records joined into purchases.
#include "sales/ledger.h"

#include <algorithm>
#include <unordered_map>

#include "platform/text_lines.h"
#include "purchase/dates.h"
#include "purchase/records_text.h"

namespace sales {
namespace {

// Parses the door's log and charge file and joins them into one time-ordered list of purchases.
// BuildLedger hands the input to a Joiner, which sorts out the charge lines, gives each log entry
// at most one of them, adds the charges left over, and then puts journals and kept packets on the
// rows by invoice. The order matters: sealed lines must be counted before entries are judged, and
// the rows must exist before notes look for them. Joining compares text, so both sides have to be
// in one form: trimmed invoices, year-first dates, names as AsCharged gives them.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// The day serial at the front of an invoice number (" 46381 14:05:09").
std::int32_t DayOfInvoice(std::string_view invoice) {
  // The blank in front must go first, or the digit loop would stop at once. "46381 14:05:09" gives
  // 46381; no leading digits give 0, which callers take as no day.
  invoice = Trim(invoice);
  std::int32_t day = 0;
  bool any = false;
  for (char c : invoice) {
    if (c < '0' || c > '9') break;
    day = day * 10 + (c - '0');
    any = true;
    // Checked at each digit so that the next multiplication cannot overflow: at most 10,000,000 *
    // 10 + 9 fits in 32 bits.
    if (day > 10'000'000) return 0;
  }
  return any ? day : 0;
}

std::string TimeOfInvoice(std::string_view invoice) {
  invoice = Trim(invoice);
  const std::size_t blank = invoice.rfind(' ');
  return blank == std::string_view::npos ? std::string() : std::string(invoice.substr(blank + 1));
}

// What joins a log entry to its charge record: both carry these.
std::string JoinKey(std::string_view date, std::string_view caller, std::string_view item,
                    std::string_view amount, std::string_view method) {
  std::string key;
  // A separator after each part keeps neighbours apart: "AB" and "C" must not give the key of "A"
  // and "BC".
  for (std::string_view part : {date, caller, item, amount, method}) {
    key += part;
    key += '\x1f';
  }
  return key;
}

std::string Digits(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

std::string PacketOf(const LedgerInput& input, const std::string& item) {
  const auto found = input.itemHasPacket.find(item);
  // An item the catalogue does not list gives empty text, which is not the same as a listed item
  // without a packet.
  if (found == input.itemHasPacket.end()) return "";
  return found->second ? "delivered" : "no packet";
}

std::string NumberOf(const purchase::ChargeRecord& r) {
  return r.paymentMethod == "C" ? r.accountNumber : r.cardNumber;
}

Purchase FromCharge(const purchase::ChargeRecord& r) {
  Purchase p;
  p.date = IsoOfRecordDate(r.date);
  // A date of another shape is kept as written, so the row still shows what the record says.
  if (p.date.empty()) p.date = r.date;
  p.caller = r.userFullName;
  p.item = r.itemName;
  p.amount = r.amount;
  p.method = r.paymentMethod;
  p.number = NumberOf(r);
  return p;
}

Purchase FromLog(const LogEntry& e) {
  Purchase p;
  p.date = IsoOfDay(e.day);
  p.time = e.time;
  p.invoice = e.invoice;
  p.caller = e.caller;
  p.item = e.item;
  p.amount = e.amount;
  p.method = e.method;
  return p;
}

Purchase FromNote(const SideNote& note) {
  Purchase p;
  p.invoice = std::string(Trim(note.values.Get("invoice")));
  const std::int32_t day = DayOfInvoice(p.invoice);
  p.date = day != 0 ? IsoOfDay(day) : "";
  p.time = TimeOfInvoice(p.invoice);
  p.caller = note.values.Get("caller");
  p.item = note.values.Get("item");
  p.amount = note.values.Get("amount");
  return p;
}

// Good for one Run: the vectors and the cursor are filled once and not reset. It holds references,
// so the input and the ledger must outlive it.
class Joiner {
 public:
  Joiner(const LedgerInput& input, Ledger& ledger) : in_(input), out_(ledger) {}

  void Run() {
    out_.purchases.reserve(in_.log.size() + in_.charges.size() / 8 + 16);
    IndexCharges();
    for (const LogEntry& e : in_.log) JoinLogEntry(e);
    for (std::size_t i = 0; i < in_.charges.size(); ++i)
      if (joinable_[i] && !used_[i]) AddLoneCharge(in_.charges[i]);
    for (const SideNote& j : in_.journals) Note(j, "unfinished purchase: " + j.path, "unfinished");
    for (const SideNote& u : in_.undelivered) Note(u, "", "undelivered: " + u.path);
    // Fills only what is still empty, so "unfinished" and "undelivered" from the notes win over
    // the catalogue.
    for (Purchase& p : out_.purchases)
      if (p.packet.empty()) p.packet = PacketOf(in_, p.item);
    // Year-first dates compare as text in time order. A lone charge has no time and so comes
    // before the timed purchases of its day.
    auto earlier = [](const Purchase& a, const Purchase& b) {
      return std::tie(a.date, a.time) < std::tie(b.date, b.time);
    };
    // A log is written in time order: most often nothing is moved.
    if (!std::is_sorted(out_.purchases.begin(), out_.purchases.end(), earlier))
      std::stable_sort(out_.purchases.begin(), out_.purchases.end(), earlier);
  }

 private:
  bool IsLocal(const ChargeLine& c) const {
    // The digest is taken of the line as stored, still sealed if it was, so a test run is
    // recognised without the key.
    return !in_.localDigests.empty() &&
           in_.localDigests.count(purchase::RecordDigest(c.stored)) != 0;
  }

  void IndexCharges() {
    joinable_.assign(in_.charges.size(), false);
    records_.assign(in_.charges.size(), purchase::ChargeRecord{});
    used_.assign(in_.charges.size(), false);
    for (std::size_t i = 0; i < in_.charges.size(); ++i) {
      const ChargeLine& c = in_.charges[i];
      const bool local = IsLocal(c);
      local_.push_back(local);
      if (local) ++out_.localCharges;
      const std::string where = "SYSOP.CHG record " + std::to_string(c.number);
      // Must come before the next case: a line sealed to another key is also sealed and not
      // opened, and would be counted there instead.
      if (c.wrongKey) {
        out_.problems.push_back(where + " was sealed to another key than the one given");
      } else if (c.sealed && !c.opened) {
        ++out_.sealedUnopened;
      } else if (c.fields.empty()) {
        out_.problems.push_back(where + " is not a record of quoted fields");
      } else if (c.fields.size() != 25) {
        out_.problems.push_back(where + " has " + std::to_string(c.fields.size()) +
                                " fields, not 25");
      } else {
        joinable_[i] = true;
        records_[i] = purchase::ChargeRecordOf(c.fields);
      }
    }
  }

  bool Matches(std::size_t i, const std::string& date, const LogEntry& e) const {
    const purchase::ChargeRecord& r = records_[i];
    // Compares the same five parts that JoinKey puts together; the two must change together, or
    // the cursor and the index would disagree. The date comes last, as it has to be converted.
    return r.userFullName == purchase::AsCharged(e.caller) &&
           r.itemName == purchase::AsCharged(e.item) && r.amount == e.amount &&
           r.paymentMethod == e.method && IsoOfRecordDate(r.date) == date;
  }

  // The records of each key in file order, for the entries that do not
  // meet their record in step.
  void BuildIndex() {
    indexed_ = true;
    byKey_.reserve(in_.charges.size());
    next_.assign(in_.charges.size(), kNone);
    for (std::size_t i = 0; i < in_.charges.size(); ++i) {
      if (!joinable_[i] || used_[i]) continue;
      const purchase::ChargeRecord& r = records_[i];
      // Appends i to the list of its key: records 2, 5 and 9 give first = 2, next_[2] = 5,
      // next_[5] = 9 and last = 9.
      Queue& queue = byKey_[JoinKey(IsoOfRecordDate(r.date), r.userFullName, r.itemName,
                                    r.amount, r.paymentMethod)];
      (queue.first == kNone ? queue.first : next_[queue.last]) = i;
      queue.last = i;
    }
  }

  // The first record not yet joined that carries the entry's key. The door
  // writes the record and then the entry, so most often it is simply the
  // next record of the file.
  std::size_t FindCharge(const std::string& date, const LogEntry& e) {
    const std::size_t n = in_.charges.size();
    while (cursor_ < n && (!joinable_[cursor_] || used_[cursor_])) ++cursor_;
    // On a miss the cursor stays put, so an entry without a record does not put the following ones
    // out of step. A record that no entry matches holds the cursor, and later entries go through
    // the index.
    if (cursor_ < n && Matches(cursor_, date, e)) return cursor_++;
    if (!indexed_) BuildIndex();
    auto found = byKey_.find(JoinKey(date, purchase::AsCharged(e.caller),
                                     purchase::AsCharged(e.item), e.amount, e.method));
    if (found == byKey_.end()) return kNone;
    // A reference, so that the moved head is kept. Records the cursor has used since the index was
    // built are stepped over, and two purchases alike get a record each.
    std::size_t& first = found->second.first;
    while (first != kNone && used_[first]) first = next_[first];
    const std::size_t i = first;
    if (i != kNone) first = next_[i];
    return i;
  }

  void JoinLogEntry(const LogEntry& e) {
    Purchase p = FromLog(e);
    p.local = in_.localInvoices.count(e.invoice) != 0;
    if (const std::size_t i = FindCharge(p.date, e); i != kNone) {
      used_[i] = true;
      p.number = NumberOf(records_[i]);
      p.local = p.local || local_[i];
    } else if (out_.sealedUnopened > 0) {
      p.number = "(sealed)";  // its record may be one of the sealed ones
    } else if (!in_.lastTake.empty() && p.date + " " + p.time <= in_.lastTake) {
      // At or before the last take, the record may have been moved out, so its absence is not
      // flagged.
      p.number = "(taken)";
    } else if (!p.local) {
      p.flags.push_back("ONLINE.LOG entry with no charge record in SYSOP.CHG");
    }
    out_.purchases.push_back(std::move(p));
  }

  void AddLoneCharge(const ChargeLine& c) {
    Purchase p = FromCharge(purchase::ChargeRecordOf(c.fields));
    p.local = IsLocal(c);
    p.flags.push_back("SYSOP.CHG record " + std::to_string(c.number) +
                      " has no ONLINE.LOG entry");
    out_.purchases.push_back(std::move(p));
  }

  // A journal or a kept packet: said on its purchase, or a row of its own.
  void Note(const SideNote& note, const std::string& flag, const std::string& packet) {
    const std::string invoice(Trim(note.values.Get("invoice")));
    for (Purchase& p : out_.purchases) {
      // Lone charges have an empty invoice too; without this test a note lacking one would land on
      // the first of them.
      if (invoice.empty() || Trim(p.invoice) != invoice) continue;
      if (!flag.empty()) p.flags.push_back(flag);
      p.packet = packet;
      return;
    }
    // The new row can be found by later notes: a kept packet with the invoice of a journal added
    // here goes onto the same row.
    Purchase p = FromNote(note);
    p.packet = packet;
    p.local = in_.localInvoices.count(invoice) != 0;
    p.flags.push_back(flag.empty() ? "undelivered packet " + note.path + " has no ONLINE.LOG entry"
                                   : flag + " (no ONLINE.LOG entry)");
    out_.purchases.push_back(std::move(p));
  }

  const LedgerInput& in_;
  Ledger& out_;
  // The records of one key in file order, as a list through next_.
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct Queue {
    std::size_t first = kNone, last = kNone;
  };
  std::unordered_map<std::string, Queue> byKey_;
  std::vector<std::size_t> next_;
  bool indexed_ = false;
  std::size_t cursor_ = 0;
  // One element per charge line, readable or not, so a single index serves these, records_ and
  // in_.charges.
  std::vector<bool> joinable_, used_, local_;
  std::vector<purchase::ChargeRecord> records_;
};

}  // namespace

std::string IsoOfRecordDate(std::string_view text) {
  text = Trim(text);
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return {};
  // With the length and both dashes settled, eight digits mean that the other eight places are all
  // digits: "12-25-2026" becomes "2026-12-25".
  if (Digits(text).size() != 8) return {};
  return std::string(text.substr(6, 4)) + "-" + std::string(text.substr(0, 2)) + "-" +
         std::string(text.substr(3, 2));
}

std::string IsoOfDay(std::int32_t day) {
  return purchase::IsoDateText(day);
}

std::vector<LogEntry> ParseOnlineLog(std::string_view text) {
  std::vector<LogEntry> entries;
  for (const purchase::LogEntryRecord& r : purchase::ParseLogEntries(text)) {
    LogEntry e;
    e.caller = r.caller;
    e.invoice = std::string(Trim(r.invoice));
    e.day = DayOfInvoice(e.invoice);
    e.time = TimeOfInvoice(e.invoice);
    // Without a day the entry can be neither dated nor joined, so it is dropped.
    if (e.day == 0) continue;
    e.item = r.item;
    e.amount = std::string(Trim(r.amount));
    e.method = r.method;
    e.methodValue = r.methodValue;
    entries.push_back(std::move(e));
  }
  return entries;
}

std::vector<std::string> ChargeFields(std::string_view line) {
  return purchase::ChargeRecordFields(line);
}

std::vector<ChargeLine> ParseChargeFile(std::string_view text,
                                        const std::optional<purchase::KeyPair>& key) {
  std::vector<ChargeLine> charges;
  int number = 0;
  for (const std::string& line : platform::SplitLines(text)) {
    ChargeLine c;
    // Every line is counted, unreadable ones too, so the number in a message is the line's place
    // in the file.
    c.number = ++number;
    c.stored = std::string(line);
    c.sealed = purchase::IsSealedLine(line);
    // A sealed line with no key given sets neither opened nor wrongKey, and its fields stay empty;
    // IndexCharges counts it as sealedUnopened.
    if (c.sealed && key) {
      if (auto record = purchase::OpenRecord(line, *key)) {
        c.opened = true;
        c.fields = ChargeFields(*record);
      } else {
        c.wrongKey = true;
      }
    } else if (!c.sealed) {
      c.fields = ChargeFields(line);
    }
    charges.push_back(std::move(c));
  }
  return charges;
}

Ledger BuildLedger(const LedgerInput& input) {
  Ledger ledger;
  Joiner(input, ledger).Run();
  return ledger;
}

}  // namespace sales
