// Key notifications, as the exchange thread hands them on, into the KX-22
// frame (offscreen), the technician's answers to its questions taken from
// the fuzzer's bytes too: a key stored in the chosen slot, the offer
// declined, a key deleted.
//
// Invariants: every slot holds nothing or a key of 12 upper-case
// hexadecimal digits, no key twice, and the list on the "Ключи" page shows
// exactly the slots; a known key is selected, not offered again; a full list
// is said so, and an accepted key is in the slot chosen.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QTableWidget>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "editors/kx2x/kx22_config.h"
#include "frames/kx2x/kx22_frame.h"
#include "fuzz_bytes.h"
#include "fuzz_fail.h"
#include "link/codec.h"
#include "scripted_prompts.h"
#include "session/device_link.h"
#include "ui/select_dialog.h"

namespace {

// The technician: picks a line of the offer, or declines it, as the bytes say.
class TFuzzPrompts : public TScriptedPrompts {
 public:
  TBytes* In = nullptr;
  int Informations = 0;
  int Chosen = -1;  // the slot (0-13) of the last accepted offer, else -1

  TFuzzPrompts() {
    OnExec = [this](QDialog& dialog) {
      Chosen = -1;
      auto* select = dynamic_cast<TfrmSelect*>(&dialog);
      if (select == nullptr) FuzzFail("a dialog other than the slot offer");
      const int lines = select->cbxSelect->count();
      if (lines == 0) FuzzFail("an offer without a free line");
      const std::uint8_t answer = In->Byte();
      if (answer % 4 == 0) return;  // declined
      select->cbxSelect->setCurrentIndex(answer % lines);
      Chosen = select->cbxSelect->currentText().toInt() - 1;
      dialog.setResult(QDialog::Accepted);
    };
  }
  void Information(const QString&, const QString&) override { ++Informations; }
};

bool IsKeyText(const std::string& key) {
  if (key.size() != 12) return false;
  for (const char c : key)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

void CheckSlots(const TfrmKX22& frame) {
  const auto& keys = frame.Model().Data().Keys;
  std::set<std::string> seen;
  for (std::size_t slot = 0; slot < keys.size(); ++slot) {
    const std::string& key = keys[slot];
    if (!key.empty() && !IsKeyText(key)) FuzzFail("a slot holds no key", key);
    if (!key.empty() && !seen.insert(key).second) FuzzFail("a key held twice", key);
    const QTableWidgetItem* item = frame.lstKeys->item(static_cast<int>(slot), 0);
    const std::string shown = item != nullptr ? item->text().toStdString() : std::string();
    if (shown != key) FuzzFail("the list shows another key than its slot holds", shown);
  }
}

struct TRig {
  TRig() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "fuzz_keys";
    static char* argv[] = {name, nullptr};
    App = std::make_unique<QApplication>(argc, argv);
    Frame = std::make_unique<TfrmKX22>(nullptr, Prompts);
    Frame->Init(0);
  }
  TFuzzPrompts Prompts;
  std::unique_ptr<QApplication> App;
  std::unique_ptr<TfrmKX22> Frame;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TRig rig;
  TBytes in(data, size);
  TfrmKX22& frame = *rig.Frame;
  rig.Prompts.In = &in;
  // Every input starts from an empty list, emptied the technician's way: a
  // fresh Init for each would cost a hundred times what the keys do.
  for (int slot = 0; slot < 14; ++slot) {
    if (frame.Model().Data().Keys[static_cast<std::size_t>(slot)].empty()) continue;
    frame.lstKeys->selectRow(slot);
    frame.btnKeyDeleteClick();
  }

  while (in.More()) {
    const std::uint8_t what = in.Byte();
    if (what % 8 == 0) {  // the technician deletes the selected line
      frame.lstKeys->selectRow(in.Byte() % 14);
      frame.btnKeyDeleteClick();
      CheckSlots(frame);
      continue;
    }
    // A key notification: mostly "<key>" and six bytes, else whatever came.
    std::string notification = what % 8 == 1 ? in.Take(in.Byte() % 16)
                                             : "<key>" + in.Take(what % 8 == 2 ? in.Byte() % 9 : 6);
    if (what % 8 == 3) notification.insert(0, in.Take(in.Byte() % 4));
    // The link decodes a key frame; what it cannot decode reaches the frame
    // as it came, and must be ignored there too.
    const std::string key = KeyOfFrame(notification).value_or(notification);
    const auto keysBefore = frame.Model().Data().Keys;
    const auto offer = TKX22Config::OfferKey(key, keysBefore);
    const int offersBefore = rig.Prompts.ExecCount;
    const int fullBefore = rig.Prompts.Informations;
    frame.KeyEvent(key);
    CheckSlots(frame);
    const auto& keys = frame.Model().Data().Keys;
    const bool offered = rig.Prompts.ExecCount != offersBefore;
    if (!offer) {
      if (offered || keys != keysBefore) FuzzFail("a text that is not a key changed the list");
    } else if (offer->KnownSlot >= 0) {
      if (offered || keys != keysBefore) FuzzFail("a known key was offered again");
      if (frame.lstKeys->currentRow() != offer->KnownSlot) FuzzFail("a known key not selected");
    } else if (offer->Empty.empty()) {
      if (offered || rig.Prompts.Informations != fullBefore + 1 || keys != keysBefore)
        FuzzFail("a full list not said so");
    } else {
      if (!offered) FuzzFail("a new key not offered");
      const int slot = rig.Prompts.Chosen;
      if (slot >= 0 && keys[static_cast<std::size_t>(slot)] != offer->Key)
        FuzzFail("an accepted key not in the slot chosen", offer->Key);
      if (slot < 0 && keys != keysBefore) FuzzFail("a declined key was kept");
    }
  }
  // The window's event loop runs between notifications: what Qt posted for
  // this input (layout and update requests, deferred deletions) is handled
  // here, as it would be there, before the next one.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
