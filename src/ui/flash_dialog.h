// TfrmFlash: replaces a logged-in device's firmware from a ".dmp" file, or
// from a ".hex" file that the converter beside the program turns into one.
//
// The whole file is read and judged before anything is sent: a file for other
// hardware, a broken line, a file without blocks, one too long for the
// command queue, or a declined version change sends nothing at all. Only then
// the update goes to the session floor as one chain (TFirmwareUpdate), and
// the main window hands the outcomes of its steps to FirmwareOutcome.
#pragma once

#include <QDialog>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "session/dialogue.h"
#include "session/firmware_update.h"

class IPrompts;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

// What the dialog needs of the main window.
struct TFlashHost {
  std::string Hw;  // the device's hardware version ("9.10")
  std::string Sw;  // its firmware version ("2.5")
  // Still logged in: the link may drop while a question or the converter waits.
  std::function<bool()> LoggedIn;
  std::function<std::size_t()> FreeSlots;  // free places in the command queue
  // Queues the steps as one chain, all or none; false when none went.
  std::function<bool(const std::vector<TAsk>&)> AskChain;
  // There is an editor whose configuration can be written after the firmware.
  bool HasConfig = false;
  // The configuration write frame; false when the editor cannot build its
  // image (the reason has been shown).
  std::function<bool(std::string& frame)> ConfigFrame;
  // The editor's configuration as JSON, to tell whether the new firmware
  // reads it the same.
  std::function<std::string()> ConfigJson;
  // Folder the converter is looked for in: the program's own.
  QString ConverterDir;
};

class TfrmFlash : public QDialog {
  Q_OBJECT
 public:
  TfrmFlash(QWidget* owner, IPrompts& prompts, TFlashHost host);

  // "crypthex.exe" on Windows, "crypthex" elsewhere.
  static QString ConverterName();

  QLabel* lblStatus;
  QProgressBar* sgFlashProgress1;  // 0 to the last block's number, as a percentage
  QCheckBox* chbSaveConfig;        // "Записать конфигурацию"
  QPushButton* btnFlash;           // "Загрузить"
  QPushButton* btnCancel;          // "Отмена"

  // "Загрузить": choose, convert, check, ask, then queue.
  void btnFlashClick();

  // One outcome of the update's chain (its start or a block). True when it
  // ended the update (the success or the error box has been shown and the
  // dialog closed): the device restarts or must be logged in again.
  bool FirmwareOutcome(const TOutcome& outcome);
  // The device stopped answering while the update ran.
  void NoAnswer();
  // The port has gone while blocks were outstanding.
  void LinkLost();

  bool Sending() const { return FSending; }
  bool Ended() const { return FEnded; }
  std::size_t Blocks() const { return FUpdate ? FUpdate->Blocks() : 0; }
  // Blocks answered "ok".
  std::size_t Acknowledged() const { return FUpdate ? FUpdate->Acknowledged() : 0; }

  void done(int result) override;

 private:
  // The ".dmp" to send for `chosen`: itself, or the converter's output for a
  // ".hex". Empty when there is nothing to send (the reason has been shown).
  QString FirmwarePath(const QString& chosen);
  QString RunConverter(const QString& hex);
  // The configuration frame to follow the blocks, or empty: not chosen, or
  // the new firmware `newSw` reads another image (said to the technician).
  // False when the update must not go (the editor cannot build its image).
  bool ConfigToFollow(const std::string& newSw, std::string& frame);
  void Fail(const QString& detail);
  void SetStatus(const QString& text);

  IPrompts& FPrompts;
  TFlashHost FHost;
  std::unique_ptr<TFirmwareUpdate> FUpdate;
  bool FSending = false;
  bool FEnded = false;
  bool FBusy = false;  // a file is being chosen, converted or checked
};
