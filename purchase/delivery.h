// One caller's delivery through the packet directory that every node of the
// door shares: the node lock taken before anything of his is made there and
// held until it is gone again, the names of the files made for him (and
// only those) removed once they are sent, or kept for the sysop in
// UNDELIVERED when they were not, on every way out of the call. A fault
// after the charge never ends the call in the trap: the caller is told what
// he has and what the sysop will send him, the sysop what went wrong.
#pragma once

#include <string>
#include <vector>

#include "platform/node_lock.h"
#include "purchase/purchase.h"

namespace purchase {

// The lock file in the door's home, and the sysop's folder of packets that
// never reached their buyer.
inline constexpr const char* kPacketLockFile = "PACKET.LCK";
inline constexpr const char* kUndeliveredDir = "UNDELIVERED";

class PacketDelivery {
 public:
  // With the door's node lock, or the one given; the delivery holds on to
  // it for its life.
  explicit PacketDelivery(PurchaseRun& run);
  PacketDelivery(PurchaseRun& run, platform::NodeLock& lock) : run_(run), lock_(lock) {}
  // A call that ends with the delivery open (a hang-up, the BBS ending the
  // door, the trap) keeps what was made for the caller.
  ~PacketDelivery();
  PacketDelivery(const PacketDelivery&) = delete;
  PacketDelivery& operator=(const PacketDelivery&) = delete;

  // At the start of the door: what a node that died mid-delivery left is
  // set aside for the sysop at once, unless another node holds the lock (it
  // does so itself), with the halves of writes a kill left. Never waits.
  void SetAsideDeadDelivery();

  // Takes the node lock unless this delivery holds it. While another node
  // holds it the caller is asked to wait, as long as his idle and time
  // limits allow; a hang-up meanwhile ends the door. What a node that died
  // mid-delivery left is set aside first. False when the delivery cannot go
  // on (the caller and the sysop have been told; the limit that ran out
  // ends the door).
  bool Begin();
  bool begun() const { return phase_ == Phase::kOpen; }
  // This purchase's delivery failed after the charge and was left to the
  // sysop; the steps still to come for it send nothing.
  bool givenUp() const { return phase_ == Phase::kGivenUp; }

  // CUSTOM.LST, private to the door, for the packet command. False (the
  // delivery given up) when it cannot be written.
  bool WriteCustomList(const std::string& content);

  // After the packet command, with its exit status: what the packet
  // directory holds now and did not at Begin was made for this caller,
  // remembered and made readable by the owner only (a link found there is
  // removed, never followed). A command that failed made no packet: the
  // delivery is given up, and what it left kept for the sysop.
  void PacketMade(int status);

  // Appends the caller's receipt to RECEIPT.TXT in the packet directory.
  // False when it could not be written (the caller and the sysop told; the
  // rest of the delivery goes on).
  bool AddReceipt(const std::string& text);

  // The transfer went through: this caller's files removed, the lock
  // given back.
  void Delivered();

  // The transfer did not go through: this caller's files kept in
  // UNDELIVERED for the sysop, ONLINE.LOG and the console told, the lock
  // given back. Ends a delivery given up as well.
  void Undelivered();

  const std::vector<std::string>& made() const { return made_; }

 private:
  enum class Phase {
    kIdle,     // nothing of this caller's in the packet directory
    kWaiting,  // the lock asked for, not held yet
    kOpen,     // the lock held: this caller's files may be there
    kGivenUp,  // failed after the charge; left to the sysop
  };

  bool Open();  // throws FileError
  void GiveUp(const std::string& why);
  void KeepMade();  // throws FileError
  void End(bool clearNote = true);
  std::string PurchaseText() const;
  std::string Goods() const;

  PurchaseRun& run_;
  platform::NodeLock& lock_;
  Phase phase_ = Phase::kIdle;
  bool noteWritten_ = false;  // the lock's note tells of this delivery
  bool customList_ = false;
  std::vector<std::string> before_;
  std::vector<std::string> made_;
};

// At the start of the door, with the door's node lock (see
// PacketDelivery::SetAsideDeadDelivery).
void SetAsideDeadDelivery(PurchaseRun& run);

// The folder name of an undelivered purchase: the invoice's day serial and
// time and the node ("35231-140509-N3").
std::string UndeliveredFolderName(const std::string& invoice, int node);

// PURCHASE.TXT of an undelivered purchase: key=value lines.
std::string PurchaseNote(const std::string& invoice, const std::string& caller,
                         const std::string& item, const platform::CivilTime& when,
                         int node);

}  // namespace purchase
