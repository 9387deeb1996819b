// TfrmMain: the main window and connection controller. It owns the port, the
// exchange thread, the three queues and the current editor frame, runs the
// 200 ms reply dispatcher and shows every message through IPrompts.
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
#include "link/ring.h"
#include "link/serial_port.h"
#include "link/thread_com.h"
#include "session/dialogue.h"

class IKXConfig;
class IPrompts;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class TEditorFrame;
class TExchangeLog;
class TfrmFlash;
class TfrmLogin;

enum TLinkState : std::uint8_t {
  lsDisconnected = 0,
  lsConnecting = 1,
  lsAwaitingLogin = 2,
  lsLoggedIn = 3,
};

// Names of the ports a device can be on ("ttyACM0", "/dev/pts/7").
using TPortLister = std::function<std::vector<std::string>()>;

// Makes the editor frame for a kind (CreateEditorFrame unless a test puts in its own).
using TEditorFactory = std::function<TEditorFrame*(TEditorKind, QWidget*, IPrompts&)>;

class TfrmMain : public QWidget {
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
  QWidget* pnlKX;
  QWidget* pnlKXTitle;
  QLabel* lblVersion;
  QLabel* lblNoEditor;  // shown when no editor serves the device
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
  void SetGID();
  void SelectDeviceEditor(const std::string& hw, const std::string& sw);
  // Where the firmware dialog looks for the HEX converter (the program's folder
  // unless a test says otherwise).
  void SetConverterDir(const QString& dir) { FConverterDir = dir; }
  // Every frame of every connection is written to `log` (it must outlive the window).
  void SetExchangeLog(TExchangeLog* log) { FLog = log; }
  // Demonstration: the simulated device of `model` on `port` is the only
  // port ever offered or opened, and the window says plainly that no real
  // device is involved.
  void SetDemo(const QString& model, const std::string& port);
  bool IsDemo() const { return !FDemoPort.empty(); }

  // One reply of the exchange thread, as the timer tick hands it on.
  void DispatchReply(const std::string& reply);

  // State, for the title strip and for tests.
  TLinkState LinkState() const { return FLinkState; }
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
  bool IsSerialOpen() const { return FComThread != nullptr; }
  // Steps asked of the device and not yet answered.
  std::size_t PendingSteps() const { return FDialogue ? FDialogue->Pending() : 0; }
  bool IsSaveTinted() const { return FSaveTinted; }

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
  void Disconnect();
  void CloseSerialConnection();
  bool IsUnsaved();
  void SetSaveTint(bool tinted);
  void OnOutcome(const TEvent& event);
  void OnVersion(const TOutcome& outcome);
  void OnGid(const TOutcome& outcome);
  void OnLogin(const TOutcome& outcome);
  void OnPassword(const TOutcome& outcome);
  void OnConfig(const TOutcome& outcome);
  void ShowGid(const std::string& hex);
  // The device's answer broke off: the command did not go through.
  void OnMalformed();
  // The configuration write frame; false (and the reason shown) when the
  // editor cannot build its image.
  bool BuildConfigFrame(std::string& frame);
  // Where to save: the technician's choice (`fix` applied to it, such as
  // the extension a file must have), an existing file replaced only after
  // yes. Empty when cancelled or declined.
  std::string SaveTarget(const char* title, const char* filter, const char* suffix,
                         std::string (*fix)(const std::string&) = nullptr);

  std::unique_ptr<IPrompts> FOwnPrompts;
  IPrompts* FPrompts;
  TPortLister FPortLister;
  TEditorFactory FEditorFactory;

  TEditorFrame* FEditor = nullptr;
  IKXConfig* FConfig = nullptr;
  TPortHandle FComHandle = kInvalidPortHandle;
  std::unique_ptr<TThreadCom> FComThread;
  std::unique_ptr<TRing> FTxQueue;
  std::unique_ptr<TRing> FRxQueue;
  std::unique_ptr<TRing> FKeyQueue;
  std::unique_ptr<TDialogue> FDialogue;  // with the queues
  QString FOldPassword;                  // in force until the device confirms a change
  TLinkState FLinkState = lsDisconnected;
  QString FPassword;
  std::string FPortName;
  std::string FSavedJson;
  std::string FProducerId;
  std::string FGid;  // as the device reported it, hexadecimal; empty when not asked
  std::int64_t FNextGid = 779LL << 32;
  QString FDeviceTitle;
  std::string FHwVersion;
  std::string FSwVersion;

  TfrmLogin* FLoginDialog = nullptr;
  TfrmFlash* FFlashDialog = nullptr;  // only while the firmware dialog is open
  QString FConverterDir;
  TExchangeLog* FLog = nullptr;
  std::string FDemoPort;
  QLabel* FDemoBanner = nullptr;
  bool FSaveTinted = false;
  int FTickPauses = 0;  // handlers under way that hold the ticks off
  bool FInTick = false;
  bool FTickWanted = false;  // asked for while held off
};
