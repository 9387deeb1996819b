// TfrmFlash: replaces a logged-in device's firmware from a ".dmp" file, or
// from a ".hex" file that the converter beside the program turns into one.
//
// The whole file is read and judged before anything is sent: a file for other
// hardware, a broken line, a file without blocks, one too long for the
// command queue, or a declined version change sends nothing at all. Only then
// the update goes to the device link as one chain (TFirmwareUpdate), and
// the main window hands its progress on to UpdateAdvanced.
//
// Once the blocks go, the dialog cannot be left by accident: Esc does
// nothing and the title bar's close button asks first. Closed on purpose,
// the update goes on and the main window shows how it ends.
#pragma once

#include <QDialog>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "session/device_link.h"
#include "session/firmware_update.h"

class IKXConfig;
class IPrompts;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

class TfrmFlash : public QDialog {
  Q_OBJECT
 public:
  // `config`: the editor whose configuration may follow the firmware, or
  // null. `converterDir`: where the HEX converter is looked for.
  TfrmFlash(QWidget* owner, IPrompts& prompts, TDeviceLink& link, IKXConfig* config,
            QString converterDir);

  // "crypthex.exe" on Windows, "crypthex" elsewhere.
  static QString ConverterName();

  QLabel* lblStatus;
  QProgressBar* sgFlashProgress1;  // 0 to the last block's number, as a percentage
  QCheckBox* chbSaveConfig;        // "Записать конфигурацию"
  QPushButton* btnFlash;           // "Загрузить"
  QPushButton* btnCancel;          // "Отмена"

  // "Загрузить": choose, convert, check, ask, then queue.
  void btnFlashClick();

  // The folder the file dialog opens in; after a choice, the chosen file's.
  void SetFolder(const QString& folder) { FFolder = folder; }
  const QString& Folder() const { return FFolder; }

  // The update advanced (a block taken) or ended: the gauge moves; at the
  // end the success or the error box is shown and the dialog closes.
  void UpdateAdvanced(const TFirmwareUpdate& update);
  // The connection has gone (lost, or the technician disconnected): the
  // dialog closes; the window says what became of the update.
  void LinkLost();

  bool Sending() const { return FSending; }
  bool Ended() const { return FEnded; }
  std::size_t Blocks() const;
  // Blocks answered "ok".
  std::size_t Acknowledged() const;

  void done(int result) override;
  // Esc: nothing while the blocks go.
  void reject() override;

 protected:
  // The title bar's close button: asks while the blocks go.
  void closeEvent(QCloseEvent* event) override;

 private:
  // The ".dmp" to send for `chosen`: itself, or the converter's output for a
  // ".hex". Empty when there is nothing to send (the reason has been shown).
  QString FirmwarePath(const QString& chosen);
  QString RunConverter(const QString& hex);
  // The configuration frame to follow the blocks, or empty: not chosen, or
  // the new firmware `newSw` reads another image (said to the technician).
  // False when the update must not go (the editor cannot build its image).
  bool ConfigToFollow(const std::string& newSw, std::string& frame);
  bool ConfigFrame(std::string& frame);
  void Fail(const QString& detail);
  void SetStatus(const QString& text);

  IPrompts& FPrompts;
  TDeviceLink& FLink;
  IKXConfig* FConfig;
  QString FConverterDir;
  QString FFolder;
  bool FSending = false;
  bool FEnded = false;
  bool FBusy = false;  // a file is being chosen, converted or checked
};
