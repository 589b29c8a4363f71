// One caller's delivery through the packet directory that every node of the
// door shares: the node lock taken before anything of his is made there and
// held until it is gone again, the names of the files made for him (and
// only those) removed once they are sent, or kept for the sysop in
// UNDELIVERED when they were not, on every way out of the call.
#pragma once

#include <string>
#include <vector>

#include "purchase/purchase.h"

namespace purchase {

// The lock file in the door's home, and the sysop's folder of packets that
// never reached their buyer.
inline constexpr const char* kPacketLockFile = "PACKET.LCK";
inline constexpr const char* kUndeliveredDir = "UNDELIVERED";

class PacketDelivery {
 public:
  explicit PacketDelivery(PurchaseRun& run) : run_(run) {}
  // A call that ends with the delivery open (a hang-up, the BBS ending the
  // door, the trap) keeps what was made for the caller.
  ~PacketDelivery();
  PacketDelivery(const PacketDelivery&) = delete;
  PacketDelivery& operator=(const PacketDelivery&) = delete;

  // Takes the node lock unless this delivery holds it. While another node
  // holds it the caller is asked to wait; a hang-up meanwhile ends the door.
  // What a node that died mid-delivery left is set aside first.
  void Begin();
  bool begun() const { return begun_; }

  // CUSTOM.LST, private to the door, for the packet command.
  void WriteCustomList(const std::string& content);

  // What the packet directory holds now and did not at Begin was made for
  // this caller: remembered, and made readable by the owner only.
  void TakeNewFiles();

  // A file this delivery wrote into the packet directory itself.
  void Add(const std::string& name);

  // The transfer went through: this caller's files removed, the lock
  // given back.
  void Delivered();

  // The transfer did not go through: this caller's files kept in
  // UNDELIVERED for the sysop, ONLINE.LOG and the console told, the lock
  // given back.
  void Undelivered();

  const std::vector<std::string>& made() const { return made_; }

 private:
  void KeepMade();  // throws FileError
  void End();

  PurchaseRun& run_;
  bool taking_ = false;  // the lock asked for (held or waited for)
  bool begun_ = false;   // the lock held
  bool customList_ = false;
  std::vector<std::string> before_;
  std::vector<std::string> made_;
};

// At the start of the door: what a node that died mid-delivery left is set
// aside for the sysop at once, unless another node holds the lock (it has
// done so itself). Never waits.
void SetAsideDeadDelivery(const PurchaseRun& run);

// The folder name of an undelivered purchase: the invoice's day serial and
// time and the node ("35231-140509-N3").
std::string UndeliveredFolderName(const std::string& invoice, int node);

// PURCHASE.TXT of an undelivered purchase: key=value lines.
std::string PurchaseNote(const std::string& invoice, const std::string& caller,
                         const std::string& item, const platform::CivilTime& when,
                         int node);

}  // namespace purchase
