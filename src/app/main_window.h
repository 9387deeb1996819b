// TfrmMain: the main window. It holds the device link and the current editor
// frame, shows what the link says (the buttons of each link state, the
// title, the status line, every message through IPrompts) and asks the link
// for what the technician asks of the device.
#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editors/editor_select.h"
#include "session/device_link.h"

class IKXConfig;
class IPrompts;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class QVariant;
class TEditorFrame;
class TExchangeLog;
class TfrmFlash;
class TfrmLogin;
class TWindowRecords;

// Makes the editor frame for a kind (CreateEditorFrame unless a test puts in its own).
using TEditorFactory = std::function<TEditorFrame*(TEditorKind, QWidget*, IPrompts&)>;

// The window shows what its device link says: the link raises its events
// from Pump, which runs in the window's tick on the window's thread; the
// exchange thread only asks for a tick (posted to the window's thread).
class TfrmMain : public QWidget, private ILinkEvents {
  Q_OBJECT
 public:
  // `prompts` null: real boxes and dialogs on the screen. `portLister` empty:
  // EnumVirtualComPorts. `editorFactory` empty: CreateEditorFrame.
  explicit TfrmMain(IPrompts* prompts = nullptr, TPortLister portLister = {},
                    TEditorFactory editorFactory = {}, QWidget* parent = nullptr);
  ~TfrmMain() override;

  // Controls, named as the technician's manual names them.
  QWidget* pnl1;
  QLabel* lbl1;
  QToolButton* btnConnect;
  QMenu* pmSerialPort;
  QToolButton* btnUsb;
  QToolButton* btnTCP;
  QGroupBox* grpConfig;
  QPushButton* btnImport;
  QPushButton* btnExport;
  QPushButton* btnConfigRead;
  QPushButton* btnConfigSave;
  QPushButton* btnFlash;
  QPushButton* btnChangePass;
  QPushButton* btnReport;  // the configuration sheet, PDF or HTML (Ctrl+P)
  QPushButton* btnRegister;  // the register's records; hidden in a build without it
  QPushButton* btnSeries;    // series programming; hidden in a demonstration
  QWidget* pnlKX;
  QWidget* pnlKXTitle;
  QLabel* lblVersion;
  QLabel* lblNoEditor;  // shown when no editor serves the device
  // The foot of the window: port, device, link state, the operation under
  // way or the last one with its outcome and time.
  QLabel* lblStatus;
  // Runs a tick: once when the exchange thread has an entry, once after
  // the technician's input or a handler, and every kPortWatchMs while the
  // device is missing (to notice its port going away). Connected and idle,
  // it does not run at all.
  QTimer* tmrRefresh;

  void SendCommand(const std::string& text);
  void SetLinkState(TLinkState state);
  void SendLogin(const QString& password);

  void btnConnectClick();
  void mniSerialPortClick(QAction* item);
  void tmrRefreshTimer();
  void btnChangePassClick();
  void btnFlashClick();
  void btnConfigReadClick();
  void btnConfigSaveClick();
  void btnImportClick();
  void btnExportClick();
  void btnReportClick();
  void btnRegisterClick();
  void btnSeriesClick();
  // The program's settings kept in this INI file from now on (tests): the
  // register is opened again with them, and the window takes its place, last
  // port and last folders from them.
  void UseRegisterSettings(const QString& file);
  TWindowRecords* Records() const { return FRecords; }
  void SetGID();
  void SelectDeviceEditor(const std::string& hw, const std::string& sw);
  // Where the firmware dialog looks for the HEX converter (the program's folder
  // unless a test says otherwise).
  void SetConverterDir(const QString& dir) { FConverterDir = dir; }
  // Every frame of every connection is written to `log` (it must outlive the window).
  void SetExchangeLog(TExchangeLog* log) { FLog = log; }
  // Demonstration: the simulated device of `model` on `port` is the only
  // port ever offered or opened, and the window says plainly that no real
  // device is involved. Nothing of it goes into the register.
  void SetDemo(const QString& model, const std::string& port);
  bool IsDemo() const { return !FDemoPort.empty(); }
  // What "Да" to the demonstration offered when no device is found runs;
  // false when it could not start. Default: this program with --demo, detached.
  void SetDemoStarter(std::function<bool()> starter) { FDemoStarter = std::move(starter); }

  // One reply of the exchange thread, as the timer tick hands it on.
  void DispatchReply(const std::string& reply);

  // State, for the title strip and for tests.
  TLinkState LinkState() const { return FLink.State(); }
  TEditorFrame* Editor() const { return FEditor; }
  IKXConfig* Config() const { return FConfig; }
  TfrmLogin* LoginDialog() const { return FLoginDialog; }
  TfrmFlash* FlashDialog() const { return FFlashDialog; }
  const std::string& HwVersion() const { return FHwVersion; }
  const std::string& SwVersion() const { return FSwVersion; }
  const QString& DeviceTitle() const { return FDeviceTitle; }
  const std::string& SavedJson() const { return FSavedJson; }
  const QString& Password() const { return FPassword; }
  const std::string& PortName() const { return FPortName; }
  bool IsSerialOpen() const { return FLink.IsOpen(); }
  const TDeviceLink& Link() const { return FLink; }
  // Steps asked of the device and not yet answered.
  std::size_t PendingSteps() const { return FLink.PendingSteps(); }
  bool IsSaveTinted() const { return FSaveTinted; }

  // Where the configuration in the editor came from, as the sheet names it.
  struct TOrigin {
    QString Source;   // the file, or "<port>, прочитана <time>"; empty when unknown
    std::string Gid;  // the GID of the device it was read from; empty when none
  };
  const TOrigin& Origin() const { return FOrigin; }
  // The sheet's head for the configuration in the editor (empty Model when
  // there is nothing to print).
  // The status line's text.
  QString StatusText() const;
  // The user guide's page about what the window shows (F1): the editor's
  // family and its page shown, or connecting when there is no editor.
  QString HelpPage() const;

  static QIcon Picture(int index);

 protected:
  void closeEvent(QCloseEvent* event) override;  // FormCloseQuery, then FormClose
  // Input anywhere in the program may have changed the configuration: the
  // save button's tint is looked at again.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;  // FormActivate

 private:
  friend class TTickPause;
  static constexpr int kPortWatchMs = 200;

  // A tick as soon as the event loop is free, unless a handler holds
  // the ticks off (it schedules one when it is done).
  void ScheduleTick();
  void BuildControls();
  void OpenSerialConnection(const std::string& name);
  bool IsUnsaved();
  // Puts a configuration text into the editor as "Открыть из файла" does,
  // with its checks and questions; `source` names where it came from. A
  // configuration from the register leaves the editor's clean state as it
  // was, so that the tint shows it differs from the device. True when it
  // was taken.
  bool OpenConfigText(const std::string& text, const QString& source, bool fromRegister);
  // The editor's configuration against `text`, in the words of its pages.
  void CompareWithEditor(const std::string& text, const QString& source);
  void SetSaveTint(bool tinted);
  // What the link says.
  void LinkStateChanged(TLinkState from, TLinkState to) override;
  void DeviceReported(const TVersions& versions) override;
  void GidReported(const std::string& hex) override;
  void GidUnreadable(const std::string& problem) override;
  void StepEnded(const TOutcome& outcome, bool asked) override;
  void FirmwareAdvanced(const TFirmwareUpdate& update) override;
  void KeyPresented(const std::string& key) override;
  void LinkLost(const TFirmwareUpdate* broken) override;
  void OnLogin(const TOutcome& outcome);
  void OnPassword(const TOutcome& outcome);
  void OnConfig(const TOutcome& outcome);
  void OnGidWrite(const TOutcome& outcome);
  void ShowGid(const std::string& hex);
  // The title without a GID, as a new or a lost device leaves it.
  void ClearGid();
  // The device's answer broke off: the command did not go through.
  void OnMalformed();
  // An update is under way: only the technician's explicit choice, with
  // the risk said, abandons it. True when it may go (or none runs).
  bool MayAbandonUpdate(const char* question);
  void Disconnect(bool updateAsked = false);
  // The status line and the title (which names the file and marks unsaved edits).
  void UpdateStatus();
  void UpdateTitle();
  // What the window remembers between runs: its place, the last port, the
  // last folders of configurations and firmware.
  void LoadWindowSettings();
  void Remember(const char* key, const QVariant& value);
  // `chosen` (a folder; nothing when empty) kept in `folder` and remembered under `key`.
  void RememberFolder(const char* key, QString& folder, const QString& chosen);
  // The configuration write frame; false (and the reason shown) when the
  // editor cannot build its image.
  bool BuildConfigFrame(std::string& frame);
  // Where to save: the technician's choice (`fix` applied to it, such as
  // the extension a file must have), an existing file replaced only after
  // yes. Empty when cancelled or declined.
  // `start` is where the dialog opens (IPrompts::SaveFileName).
  std::string SaveTarget(const char* title, const char* filter, const char* suffix,
                         std::string (*fix)(const std::string&) = nullptr,
                         const QString& start = {});

  std::unique_ptr<IPrompts> FOwnPrompts;
  IPrompts* FPrompts;
  TPortLister FPortLister;
  TEditorFactory FEditorFactory;

  TEditorFrame* FEditor = nullptr;
  TEditorKind FEditorKind = TEditorKind::None;  // the kind FEditor was made for
  IKXConfig* FConfig = nullptr;
  TDeviceLink FLink{*this};
  QString FOldPassword;  // in force until the device confirms a change
  QString FPassword;
  std::string FPortName;
  std::string FSavedJson;
  // ToJson as the editor was made, or as it was last read, written, opened
  // or saved: what differs from it are the technician's edits.
  std::string FCleanJson;
  TOrigin FOrigin;
  // The file the configuration in the editor was opened from or saved to;
  // empty when it came from elsewhere.
  QString FFileName;
  std::int64_t FNextGid = 779LL << 32;
  QString FDeviceTitle;
  std::string FHwVersion;
  std::string FSwVersion;

  TfrmLogin* FLoginDialog = nullptr;
  TfrmFlash* FFlashDialog = nullptr;  // only while the firmware dialog is open
  QString FConverterDir;
  TExchangeLog* FLog = nullptr;
  TWindowRecords* FRecords = nullptr;  // a child of the window
  std::string FDemoPort;
  std::function<bool()> FDemoStarter;
  QLabel* FDemoBanner = nullptr;
  QString FDemoNotice;    // the demonstration's words in the title
  QString FSettingsFile;  // empty: the user's own settings
  QString FConfigDir;     // the last folder a configuration was opened from or saved to
  QString FFirmwareDir;   // the last folder firmware was taken from
  std::string FLastPort;  // the port last opened (never a demonstration's)
  bool FSaveTinted = false;
  int FTickPauses = 0;  // handlers under way that hold the ticks off
  bool FInTick = false;
  bool FTickWanted = false;  // asked for while held off
};
