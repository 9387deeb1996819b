#include "app/main_window.h"

#include "app/program_settings.h"
#include "app/series_window.h"
#include "app/window_register.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGroupBox>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <stdexcept>

#include "editors/config_diff.h"
#include "editors/config_file.h"
#include "editors/config_report.h"
#include "editors/cp1251.h"
#include "editors/editor_select.h"
#include "editors/file_json.h"
#include "editors/firmware_file.h"
#include "editors/kx_config.h"
#include "editors/model_card.h"
#include "editors/model_cards.h"
#include "link/codec.h"
#include "link/exchange_log.h"
#include "registry/frame_registry.h"
#include "session/outcome.h"
#include "session/protocol.h"
#include "ui/editor_frame.h"
#include "ui/flash_dialog.h"
#include "ui/help_window.h"
#include "ui/login_dialog.h"
#include "ui/new_pass_dialog.h"
#include "ui/prompts.h"
#include "ui/report_pdf.h"
#include "ui/set_gid_dialog.h"

namespace {

// The window's own texts.
namespace txt {
const char* const Connect = "Подключить";
const char* const Disconnect = "Отключить";
const char* const NoCable = kNoCableText;
const char* const PortOpenFailed = kPortOpenErrorText;
const char* const ErrorCaption = "Error";
const char* const UnsavedCaption = "Конфигурация не записана";
const char* const SaveQuestion = "Сохранить конфигурацию ?";
const char* const ExitQuestion = "Вы уверены что хотите выйти без сохранения конфигурации ?";
const char* const NewPassCaption = "Новый пароль доступа";
const char* const ConfigReadErrorCaption = "Ошибка";
const char* const BadFileFormat = kBadFileText;
const char* const OtherDevice = kOtherDeviceText;
const char* const OtherFirmwareQuestion = ", Все равно загрузить конфигурационный файл ?";
const char* const LoadFailed = kLoadErrorText;
const char* const ConfirmCaption = "Подтверждение";
const char* const Overwrite = "Файл уже существует, переписать?";
const char* const NothingToSave = "Нет конфигурации для сохранения.";
const char* const NoEditorForFile =
    "Для этого прибора нет редактора конфигурации. Конфигурация не загружена.";
const char* const CfgFilter = "Конфигурационный файл (*.cfg)";
const char* const SaveTitle = "Сохранить конфигурацию в файл";
const char* const Report = "Лист конфигурации";
const char* const ReportHint = "Сохранить лист конфигурации для печати (PDF или HTML), Ctrl+P";
const char* const ReportTitle = "Сохранить лист конфигурации";
const char* const ReportFilter = "Документ PDF (*.pdf);;Страница HTML (*.html *.htm)";
const char* const NothingToReport = "Нет конфигурации для листа.";
const char* const ReportFailed = "Не удалось составить лист конфигурации.";
const char* const OpenTitle = "Открыть конфигурацию из файла";
const char* const PasswordNotChanged = "Пароль доступа не изменён.";
const char* const FlashRunningCaption = "Идёт запись прошивки";
const char* const FlashRunning =
    "Прошивка записывается: передано %1 из %2 блоков.\n"
    "Если прервать запись сейчас, прибор останется с недописанной прошивкой: "
    "он может перестать работать.\n\n";
const char* const CloseAnyway = "Всё равно закрыть программу?";
const char* const DisconnectAnyway = "Всё равно отключить прибор?";
const char* const ReadOverEdits =
    "Изменения в редакторе не сохранены: прочитанная конфигурация заменит их.\n\n"
    "Прочитать конфигурацию из устройства?";
const char* const UpdateBroken = "Запись прошивки прервана: передано %1 из %2 блоков.";
const char* const SourceRead = "%1, прочитана %2";
const char* const SourceDemo = "демонстрация";
const char* const SourceUnknown = "не прочитана из прибора и не открыта из файла";
const char* const EditedSince = "изменена в программе после этого";
const char* const Register = "Реестр";
const char* const RegisterHint =
    "Записи о каждом чтении, записи, прошивке, смене пароля и GID: открыть, сравнить или "
    "записать конфигурацию из реестра";
const char* const RegisterCaption = "Реестр";
const char* const Series = "Серия приборов";
const char* const SeriesHint =
    "Записать одну конфигурацию в прибор за прибором, каждому свой номер объекта";
const char* const CompareCaption = "Сравнение с редактором";
const char* const NothingToCompare = "В редакторе нет конфигурации для сравнения.";
const char* const SameAsEditor = "Конфигурация из реестра совпадает с конфигурацией в редакторе.";
const char* const OnlyHiddenDiffer = kOnlyHiddenDifferText;
const char* const OtherEditor = "Конфигурация из реестра сделана для другого прибора или версии ПО.";
const char* const WriteFromRegister = "Записать конфигурацию из реестра в прибор?";
// Offered after NoCable: the program can be tried without a device.
const char* const DemoModel = "KX-81";
const char* const DemoOfferCaption = "Демонстрация";
const char* const DemoOffer =
    "Прибор не найден. Открыть демонстрацию без прибора в отдельном окне?";
const char* const DemoNotStarted = "Не удалось запустить демонстрацию.";
}  // namespace txt

constexpr int kStatusHeight = 22;

// What the window remembers between runs.
constexpr char kGeometryKey[] = "window/geometry";
constexpr char kPortKey[] = "window/port";
constexpr char kConfigDirKey[] = "folders/configurations";
constexpr char kFirmwareDirKey[] = "folders/firmware";

QString U(const char* text) {
  return QString::fromUtf8(text);
}
QString U(const std::string& text) {
  return QString::fromStdString(text);
}

// Where a file dialog starts: `folder` while it exists, with `name` in it
// when one is offered; else the dialog's own folder (with the name).
QString StartIn(const QString& folder, const QString& name = {}) {
  const bool there = !folder.isEmpty() && QDir(folder).exists();
  if (name.isEmpty()) return there ? folder : QString();
  return there ? QDir(folder).filePath(name) : name;
}

// A panel button: picture on the left, its text left-aligned beside it and
// wrapped onto a second line when it does not fit.
class TPanelButton : public QPushButton {
 public:
  TPanelButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    const QSize picture = iconSize();
    const int top = (height() - picture.height()) / 2;
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    painter.drawPixmap(6, top, icon().pixmap(picture, mode));
    const QRect textRect(6 + picture.width() + 6, 2, width() - picture.width() - 16, height() - 4);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());
  }
};

}  // namespace

// Holds the ticks off while a handler shows boxes or dialogs, so that no
// tick (and no second disconnect) runs inside them. When the last handler
// is done, one tick looks at what it changed.
class TTickPause {
 public:
  explicit TTickPause(TfrmMain& window) : FWindow(window) {
    ++FWindow.FTickPauses;
    FWindow.tmrRefresh->stop();
  }
  ~TTickPause() {
    if (--FWindow.FTickPauses == 0) FWindow.ScheduleTick();
  }
  TTickPause(const TTickPause&) = delete;
  TTickPause& operator=(const TTickPause&) = delete;

 private:
  TfrmMain& FWindow;
};

namespace {

QLabel* ShadowLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font("Tahoma");
  font.setPixelSize(16);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(palette);
  auto* shadow = new QGraphicsDropShadowEffect(label);
  shadow->setOffset(1, 1);
  shadow->setBlurRadius(2);
  shadow->setColor(QColor(0, 0, 0, 90));
  label->setGraphicsEffect(shadow);
  return label;
}

}  // namespace

namespace {

// The configuration sheet: a page with a folded corner, a heading and a
// table, drawn here since no style has a picture of it; shaded and outlined
// like the style's own pictures beside it, at the panel's size.
QIcon SheetPicture() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient paper(0, 0, 0, 32);
  paper.setColorAt(0, Qt::white);
  paper.setColorAt(1, QColor(0xe4, 0xea, 0xf0));
  painter.setPen(QPen(QColor(0x3b, 0x4a, 0x5a), 1.5));
  painter.setBrush(paper);
  painter.drawPolygon(QPolygonF({{5, 1.5}, {21, 1.5}, {27.5, 8}, {27.5, 30.5}, {5, 30.5}}));
  painter.setBrush(QColor(0xc4, 0xce, 0xd9));
  painter.drawPolygon(QPolygonF({{21, 1.5}, {21, 8}, {27.5, 8}}));
  // The heading, then a table of captions and values under a shaded head row.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x2a, 0x6f, 0xbd));
  painter.drawRect(QRectF(8, 4.5, 10, 3.5));
  painter.setBrush(QColor(0xa8, 0xc8, 0xec));
  painter.drawRect(QRectF(8, 11, 16.5, 4.5));
  painter.setPen(QPen(QColor(0x4f, 0x6b, 0x8a), 1.2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(8, 11, 16.5, 16.5));
  for (const qreal y : {15.5, 19.5, 23.5}) painter.drawLine(QPointF(8, y), QPointF(24.5, y));
  painter.drawLine(QPointF(14.5, 11), QPointF(14.5, 27.5));
  painter.end();
  return QIcon(pixmap);
}

QIcon StandardPicture(int index) {
  QStyle* style = QApplication::style();
  switch (index) {
    case 0:  // read from the device
      return style->standardIcon(QStyle::SP_ArrowDown);
    case 3:  // write to the device
      return style->standardIcon(QStyle::SP_ArrowUp);
    case 4:  // save to a file
      return style->standardIcon(QStyle::SP_DialogSaveButton);
    case 5:  // open a file
      return style->standardIcon(QStyle::SP_DialogOpenButton);
    case 6:  // firmware
      return style->standardIcon(QStyle::SP_DriveHDIcon);
    case 7:  // access password
      return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 9:  // not logged in
      return style->standardIcon(QStyle::SP_DriveNetIcon);
    case 10:  // logged in
      return style->standardIcon(QStyle::SP_DialogApplyButton);
    case 11:  // the configuration sheet
      return SheetPicture();
    case 12:  // the register
      return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case 13:  // a series of devices
      return style->standardIcon(QStyle::SP_BrowserReload);
    default:
      return {};
  }
}

}  // namespace

// Every picture at 32 x 32: some standard icons come only in smaller sizes.
QIcon TfrmMain::Picture(int index) {
  const QIcon icon = StandardPicture(index);
  if (icon.isNull()) return icon;
  const QSize size(32, 32);
  QPixmap pixmap = icon.pixmap(size);
  if (pixmap.size() != size)
    pixmap = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return QIcon(pixmap);
}

TfrmMain::TfrmMain(IPrompts* prompts, TPortLister portLister, TEditorFactory editorFactory,
                   QWidget* parent)
    : QWidget(parent),
      FPortLister(std::move(portLister)),
      FEditorFactory(std::move(editorFactory)) {
  if (prompts == nullptr) {
    FOwnPrompts = std::make_unique<TScreenPrompts>(this);
    prompts = FOwnPrompts.get();
  }
  FPrompts = prompts;
  if (!FPortLister) FPortLister = [] { return EnumVirtualComPorts(); };
  if (!FEditorFactory) FEditorFactory = CreateEditorFrame;
  FDemoStarter = [] {
    return QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                   {"--demo", txt::DemoModel});
  };
  FConverterDir = QCoreApplication::applicationDirPath();

  BuildControls();
  AddHelpKey(*this, [this] { return HelpPage(); });
  UseRegisterSettings({});

  // The disconnected column applied at start.
  LinkStateChanged(lsAwaitingLogin, lsDisconnected);
  qApp->installEventFilter(this);
}

TfrmMain::~TfrmMain() {
  tmrRefresh->stop();
  delete FLoginDialog;
  FLoginDialog = nullptr;
  // The link stops its thread as it goes (after this body, before the
  // window's widgets), without telling the window anything more.
  FConfig = nullptr;
  delete FEditor;
  FEditor = nullptr;
}

QString TfrmMain::HelpPage() const {
  const char* family = FEditor != nullptr ? GuidePage(FEditorKind) : nullptr;
  if (family == nullptr) return QStringLiteral("connecting.md");
  const QString section = FEditor->GuideSection();
  return section.isEmpty() ? U(family) : U(family) + "#" + section;
}

void TfrmMain::UseRegisterSettings(const QString& file) {
  FSettingsFile = file;
  LoadWindowSettings();
  FLink.SetRecorder(nullptr);
  delete FRecords;
  FRecords = new TWindowRecords(*FPrompts, this, file);
  if (!IsDemo()) FLink.SetRecorder(FRecords);
  connect(FRecords, &TWindowRecords::NoteChanged, this, &TfrmMain::UpdateStatus);
}

void TfrmMain::BuildControls() {
  setObjectName("frmMain");
  setWindowTitle(U(kAppTitle));
  // The icon's sizes, rendered from packaging/tunewell.svg into the resource.
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addFile(QString(":/icons/tunewell-%1.png").arg(size), QSize(size, size));
  setWindowIcon(icon);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(621, 546 + kStatusHeight);
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);

  pnl1 = new QWidget(this);
  pnl1->setObjectName("pnl1");
  pnl1->setGeometry(0, 0, 177, 546);
  pnl1->setAutoFillBackground(true);
  QPalette side = pnl1->palette();
  side.setColor(QPalette::Window, side.color(QPalette::Window).darker(106));
  pnl1->setPalette(side);

  lbl1 = ShadowLabel(U("Конфигуратор KX"), pnl1);
  lbl1->setObjectName("lbl1");
  lbl1->move(17, 9);
  lbl1->adjustSize();

  const QSize picture(32, 32);
  btnConnect = new QToolButton(pnl1);
  btnConnect->setObjectName("btnConnect");
  btnConnect->setGeometry(8, 56, 125, 41);
  btnConnect->setCheckable(true);
  btnConnect->setText(U(txt::Connect));
  btnConnect->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btnConnect->setIconSize(picture);
  connect(btnConnect, &QToolButton::clicked, this, &TfrmMain::btnConnectClick);

  pmSerialPort = new QMenu(this);
  pmSerialPort->setObjectName("pmSerialPort");
  pmSerialPort->addAction("SerialPort")->setObjectName("mniSerialPort");
  connect(pmSerialPort, &QMenu::triggered, this, &TfrmMain::mniSerialPortClick);
  // A menu dismissed without a choice leaves the button released again; a
  // chosen port presses it when it opens.
  connect(pmSerialPort, &QMenu::aboutToHide, this, [this] {
    if (!FLink.IsOpen()) btnConnect->setChecked(false);
  });

  btnUsb = new QToolButton(pnl1);
  btnUsb->setObjectName("btnUsb");
  btnUsb->setGeometry(136, 56, 33, 20);
  btnUsb->setText("USB");
  btnUsb->setCheckable(true);
  btnUsb->setChecked(true);
  // The only transport there is: it stays down.
  connect(btnUsb, &QToolButton::toggled, btnUsb, [this](bool on) {
    if (!on) btnUsb->setChecked(true);
  });

  btnTCP = new QToolButton(pnl1);
  btnTCP->setObjectName("btnTCP");
  btnTCP->setGeometry(136, 78, 33, 19);
  btnTCP->setText("IP");
  btnTCP->setCheckable(true);
  btnTCP->setEnabled(false);

  grpConfig = new QGroupBox(U("Конфигурация"), pnl1);
  grpConfig->setObjectName("grpConfig");
  grpConfig->setGeometry(8, 112, 161, 217);

  auto panelButton = [&](QWidget* parent, const char* name, const char* text, const char* hint,
                         int pictureIndex, QRect geometry) {
    auto* button = new TPanelButton(U(text), parent);
    button->setObjectName(name);
    button->setToolTip(U(hint));
    button->setIcon(Picture(pictureIndex));
    button->setIconSize(picture);
    button->setGeometry(geometry);
    return button;
  };
  btnImport = panelButton(grpConfig, "btnImport", "Открыть из файла",
                          "Открыть конфигурацию из файла, Ctrl+O", 5, {8, 24, 145, 41});
  btnImport->setFlat(true);
  btnImport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  btnExport = panelButton(grpConfig, "btnExport", "Сохранить в файл ",
                          "Сохранить конфигурацию в файл, Ctrl+S", 4, {8, 72, 145, 41});
  btnExport->setEnabled(false);
  btnExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  btnConfigRead = panelButton(grpConfig, "btnConfigRead", "Прочитать из устройства",
                              "Прочитать конфигурацию из устройства, F5", 0, {8, 120, 145, 41});
  btnConfigRead->setFlat(true);
  btnConfigRead->setShortcut(QKeySequence(Qt::Key_F5));
  btnConfigSave = panelButton(grpConfig, "btnConfigSave", "Записать в устройство",
                              "Записать конфигурацию в устройство", 3, {8, 168, 145, 41});
  btnFlash = panelButton(pnl1, "btnFlash", "Сменить прошивку устройства",
                         "Записать встроенное программное обеспечение ", 6, {8, 336, 161, 41});
  btnChangePass = panelButton(pnl1, "btnChangePass", "Изменить пароль доступа",
                              "Сменить пароль для авторизации ", 7, {8, 384, 161, 41});
  // Below the others, in the free strip above the demonstration banner.
  btnReport = panelButton(pnl1, "btnReport", txt::Report, txt::ReportHint, 11, {8, 432, 161, 34});
  btnReport->setShortcut(QKeySequence::Print);
  btnReport->setEnabled(false);
  btnRegister =
      panelButton(pnl1, "btnRegister", txt::Register, txt::RegisterHint, 12, {8, 470, 161, 34});
  btnRegister->setVisible(TWindowRecords::Available());
  btnSeries = panelButton(pnl1, "btnSeries", txt::Series, txt::SeriesHint, 13, {8, 508, 161, 34});

  connect(btnImport, &QPushButton::clicked, this, &TfrmMain::btnImportClick);
  connect(btnExport, &QPushButton::clicked, this, &TfrmMain::btnExportClick);
  connect(btnConfigRead, &QPushButton::clicked, this, &TfrmMain::btnConfigReadClick);
  connect(btnConfigSave, &QPushButton::clicked, this, &TfrmMain::btnConfigSaveClick);
  connect(btnChangePass, &QPushButton::clicked, this, &TfrmMain::btnChangePassClick);
  connect(btnFlash, &QPushButton::clicked, this, &TfrmMain::btnFlashClick);
  connect(btnReport, &QPushButton::clicked, this, &TfrmMain::btnReportClick);
  connect(btnRegister, &QPushButton::clicked, this, &TfrmMain::btnRegisterClick);
  connect(btnSeries, &QPushButton::clicked, this, &TfrmMain::btnSeriesClick);

  pnlKX = new QWidget(this);
  pnlKX->setObjectName("pnlKX");
  pnlKX->setGeometry(177, 0, 621 - 177, 546);
  lblNoEditor = new QLabel(pnlKX);
  lblNoEditor->setObjectName("lblNoEditor");
  lblNoEditor->setWordWrap(true);
  lblNoEditor->setAlignment(Qt::AlignCenter);
  lblNoEditor->setGeometry(24, 100, pnlKX->width() - 48, 120);
  lblNoEditor->hide();
  pnlKXTitle = new QWidget(pnlKX);
  pnlKXTitle->setObjectName("pnlKXTitle");
  pnlKXTitle->setGeometry(0, 0, pnlKX->width(), 41);
  lblVersion = ShadowLabel(U("Прибор"), pnlKXTitle);
  lblVersion->setObjectName("lblVersion");
  lblVersion->setGeometry(8, 0, pnlKXTitle->width() - 16, 41);
  lblVersion->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  lblStatus = new QLabel(this);
  lblStatus->setObjectName("lblStatus");
  lblStatus->setGeometry(0, 546, 621, kStatusHeight);
  lblStatus->setContentsMargins(8, 0, 8, 0);
  lblStatus->setAutoFillBackground(true);
  lblStatus->setFrameShape(QFrame::StyledPanel);
  lblStatus->setTextFormat(Qt::PlainText);

  tmrRefresh = new QTimer(this);
  tmrRefresh->setObjectName("tmrRefresh");
  tmrRefresh->setSingleShot(true);
  connect(tmrRefresh, &QTimer::timeout, this, &TfrmMain::tmrRefreshTimer);
}

void TfrmMain::SendCommand(const std::string& text) {
  // Without a connection there is no one to send to.
  FLink.Ask(StepOfRequest(text), text);
  UpdateStatus();
}

void TfrmMain::SendLogin(const QString& password) {
  // A password the frame cannot carry as typed would log in with another one
  // (or be read as a binary frame): it is refused before anything is sent.
  std::string bytes;
  std::string problem;
  if (!DevicePassword(password.toStdString(), bytes, problem)) {
    TTickPause pause(*this);
    FPrompts->Error({}, QString::fromStdString(problem));
    return;
  }
  FPassword = password;
  FLink.Login(bytes);
}

void TfrmMain::SetLinkState(TLinkState state) {
  FLink.SetLinkState(state);
}

void TfrmMain::LinkStateChanged(TLinkState from, TLinkState state) {
  if (from == lsAwaitingLogin && state == lsAwaitingLogin && FLoginDialog != nullptr) {
    FLoginDialog->show();
    FLoginDialog->raise();
    FLoginDialog->activateWindow();
  }
  if (state == from) return;

  const bool loggedIn = state == lsLoggedIn;
  btnConnect->setIcon(Picture(loggedIn || state == lsUpdating ? 10 : 9));
  btnFlash->setEnabled(loggedIn && TakesFirmware(FHwVersion));
  btnConfigRead->setEnabled(loggedIn && FConfig != nullptr);
  btnConfigSave->setEnabled(loggedIn && FConfig != nullptr);
  btnChangePass->setEnabled(loggedIn);
  btnTCP->setEnabled(false);
  btnUsb->setEnabled(state == lsDisconnected);
  // Nothing else may reach the device while its firmware is written.
  btnImport->setEnabled(state != lsUpdating);

  if (state == lsAwaitingLogin) {
    if (FLoginDialog == nullptr) {
      FLoginDialog = new TfrmLogin(this, [this](const QString& password) { SendLogin(password); });
      CentreOnShow(*FLoginDialog, this);
    }
    // The link has sent the factory password.
    FPassword = U(kDefaultPassword);
  }
  if (state != lsAwaitingLogin && FLoginDialog != nullptr) {
    delete FLoginDialog;
    FLoginDialog = nullptr;
  }
  if (state == lsDisconnected) {
    btnConnect->setText(U(txt::Connect));
    btnConnect->setChecked(false);
  }
  UpdateStatus();
  ScheduleTick();
}

void TfrmMain::btnConnectClick() {
  if (FLink.State() != lsDisconnected) {
    Disconnect();
    return;
  }
  const std::vector<std::string> ports = FPortLister();
  if (ports.empty()) {
    btnConnect->setChecked(false);
    TTickPause pause(*this);
    FPrompts->Error(U(txt::ErrorCaption), U(txt::NoCable));
    if (FPrompts->Confirm(U(txt::DemoOfferCaption), U(txt::DemoOffer)) && !FDemoStarter())
      FPrompts->Error(U(txt::ErrorCaption), U(txt::DemoNotStarted));
    return;
  }
  pmSerialPort->clear();
  QAction* last = nullptr;  // the port opened last time, ticked and ready for Enter
  for (const std::string& name : ports) {
    QAction* item = pmSerialPort->addAction(U(name));
    if (name != FLastPort) continue;
    last = item;
    item->setCheckable(true);
    item->setChecked(true);
  }
  if (ports.size() == 1) {
    mniSerialPortClick(pmSerialPort->actions().front());
    return;
  }
  pmSerialPort->popup(btnConnect->mapToGlobal(btnConnect->rect().bottomLeft()));
  if (last != nullptr) pmSerialPort->setActiveAction(last);
}

void TfrmMain::mniSerialPortClick(QAction* item) {
  if (item == nullptr || FLink.State() != lsDisconnected) return;
  OpenSerialConnection(item->text().toStdString());
}

void TfrmMain::SetDemo(const QString& model, const std::string& port) {
  FDemoPort = port;
  FPortLister = [port] { return std::vector<std::string>{port}; };
  // The simulated device is no device of anyone's: nothing of it is recorded.
  FLink.SetRecorder(nullptr);
  FDemoNotice = U("ДЕМОНСТРАЦИЯ: ") + model + U(", без прибора");
  if (FDemoBanner == nullptr) {
    FDemoBanner = new QLabel(pnl1);
    FDemoBanner->setObjectName("lblDemo");
    FDemoBanner->setAlignment(Qt::AlignCenter);
    FDemoBanner->setWordWrap(true);
    FDemoBanner->setStyleSheet(
        "QLabel { background-color: #ffe08a; border: 1px solid #c88a1e; color: #5a3b00;"
        " font-weight: bold; }");
    FDemoBanner->setGeometry(8, 508, 161, 34);
  }
  // The title and the status line say the rest: no real port is opened.
  FDemoBanner->setText(U("ДЕМОНСТРАЦИЯ\n") + model + U(" без прибора"));
  FDemoBanner->show();
  // A series writes devices one after another: there is only the one here.
  btnSeries->hide();
  UpdateStatus();
}

void TfrmMain::OpenSerialConnection(const std::string& name) {
  // A demonstration never touches a real port, whatever the menu held.
  if (IsDemo() && name != FDemoPort) return;
  std::string reason;
  // The thread wakes this one only when it has an entry: an idle link costs
  // the window nothing. The wake is posted to the window's thread.
  const bool opened = FLink.Open(name, reason, FLog, [this] {
    QMetaObject::invokeMethod(
        this, [this] { ScheduleTick(); }, Qt::QueuedConnection);
  });
  if (opened) {
    FPortName = name;
    if (!IsDemo() && name != FLastPort) {
      FLastPort = name;
      Remember(kPortKey, U(name));
    }
    btnConnect->setChecked(true);
    btnConnect->setText(U(txt::Disconnect));
    UpdateStatus();
    return;
  }
  btnConnect->setChecked(false);
  // The system's reason (a missing permission, a port taken by another
  // program) goes on a second line: it tells the technician what to fix.
  QString text = U(txt::PortOpenFailed);
  if (!reason.empty()) text += "\n" + U(reason);
  TTickPause pause(*this);
  FPrompts->Error(U(txt::ErrorCaption), text);
}

bool TfrmMain::MayAbandonUpdate(const char* question) {
  const TFirmwareUpdate* update = FLink.Update();
  if (!FLink.Updating() || update == nullptr) return true;
  TTickPause pause(*this);
  return FPrompts->Confirm(
      U(txt::FlashRunningCaption),
      U(txt::FlashRunning).arg(update->Acknowledged()).arg(update->Blocks()) + U(question));
}

void TfrmMain::Disconnect(bool updateAsked) {
  // "No" keeps the update going, and the connection with it.
  if (!updateAsked && !MayAbandonUpdate(txt::DisconnectAnyway)) {
    btnConnect->setChecked(true);
    return;
  }
  const TFirmwareUpdate* update = FLink.Updating() ? FLink.Update() : nullptr;
  const QString broken =
      update != nullptr ? U(txt::UpdateBroken).arg(update->Acknowledged()).arg(update->Blocks())
                        : QString();
  if (FFlashDialog != nullptr) FFlashDialog->LinkLost();
  {
    TTickPause pause(*this);
    if (IsUnsaved() && FPrompts->Confirm(U(txt::UnsavedCaption), U(txt::SaveQuestion)))
      btnExportClick();
  }
  FLink.Close();
  ClearGid();
  FOrigin = {};
  if (!broken.isEmpty()) {
    TTickPause pause(*this);
    FPrompts->Error(U(txt::ErrorCaption), U(kFirmwareWriteError) + "\n" + broken);
  }
  UpdateStatus();
}

void TfrmMain::LinkLost(const TFirmwareUpdate* broken) {
  // The link has closed already. An update it carried is said as broken off.
  QString text = U(kLinkLostText);
  if (broken != nullptr)
    text = U(kFirmwareWriteError) + "\n" + text + "\n" +
           U(txt::UpdateBroken).arg(broken->Acknowledged()).arg(broken->Blocks());
  if (FFlashDialog != nullptr) FFlashDialog->LinkLost();
  // The title named the device that is gone.
  FDeviceTitle.clear();
  lblVersion->setText(U("Прибор"));
  FOrigin = {};
  UpdateStatus();
  TTickPause pause(*this);
  FPrompts->Error(U(txt::ErrorCaption), text);
  if (IsUnsaved() && FPrompts->Confirm(U(txt::UnsavedCaption), U(txt::SaveQuestion)))
    btnExportClick();
}

bool TfrmMain::IsUnsaved() {
  return FConfig != nullptr && FConfig->ToJson() != FSavedJson;
}

void TfrmMain::SetSaveTint(bool tinted) {
  if (tinted == FSaveTinted) return;
  FSaveTinted = tinted;
  btnConfigSave->setStyleSheet(
      tinted ? "QPushButton { background-color: #ffc76b; border: 1px solid #c88a1e;"
               " border-radius: 3px; }"
             : "");
}

void TfrmMain::ScheduleTick() {
  // Never a tick inside a tick or a handler (a box's own event loop would
  // run it): it comes when they are done.
  if (FTickPauses > 0 || FInTick) {
    FTickWanted = true;
    return;
  }
  FTickWanted = false;
  tmrRefresh->start(0);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::Drop:
      ScheduleTick();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmMain::tmrRefreshTimer() {
  FInTick = true;
  // A device that does not answer may have gone with its port; a failed
  // write says so at once.
  const std::vector<std::string> ports =
      FLink.State() == lsConnecting ? FPortLister() : std::vector<std::string>{};
  FLink.CheckPort(ports);
  // One reply that cannot be handled must not stop the ones after it.
  for (;;) {
    try {
      FLink.Pump();
      break;
    } catch (const std::exception& error) {
      FPrompts->Error({}, QString::fromUtf8(error.what()));
    }
  }

  SetSaveTint(btnConfigSave->isEnabled() && IsUnsaved());
  UpdateStatus();
  FInTick = false;
  if (FTickWanted)
    ScheduleTick();
  else if (FLink.IsOpen() && FLink.State() == lsConnecting)
    tmrRefresh->start(kPortWatchMs);
}

void TfrmMain::DispatchReply(const std::string& reply) {
  FLink.Dispatch(reply);
  UpdateStatus();
}

void TfrmMain::StepEnded(const TOutcome& outcome, bool asked) {
  // The status line says how the step ended before any box about it does.
  UpdateStatus();
  // Firmware steps are the update's (FirmwareAdvanced); steps a failed
  // chain dropped were never sent and are said with it.
  if (outcome.Kind == TOutcomeKind::NotSent || outcome.Step == TStep::FirmwareInit ||
      outcome.Step == TStep::FirmwareBlock)
    return;
  if (outcome.Kind == TOutcomeKind::NoAnswer) {
    // The link waits for the device again; what the technician asked for
    // did not happen, and is said.
    const TOperation operation = OperationOf(outcome.Step);
    if (asked && operation != TOperation::None && operation != TOperation::Flash) {
      TTickPause pause(*this);
      FPrompts->Error(
          U(OperationName(operation)),
          U(kNoAnswerText) + U(": ") + U(OperationName(operation)).toLower() + U(" не выполнено."));
    }
    return;
  }
  switch (outcome.Step) {
    case TStep::Version:
      // A report the link could not read: said, and the dispatcher goes on.
      if (!outcome.Succeeded()) {
        TTickPause pause(*this);
        FPrompts->Error({}, U(FailureText(outcome)));
      }
      return;
    case TStep::Login:
      OnLogin(outcome);
      return;
    case TStep::Password:
      OnPassword(outcome);
      return;
    case TStep::ConfigRead:
    case TStep::ConfigWrite:
      OnConfig(outcome);
      return;
    case TStep::GidWrite:
      OnGidWrite(outcome);
      return;
    case TStep::GidRead:
      if (outcome.Kind == TOutcomeKind::Malformed) OnMalformed();
      return;
    default:
      // An answer to nothing this window asks for is dropped; a broken one
      // is told.
      if (outcome.Kind == TOutcomeKind::Malformed) OnMalformed();
      return;
  }
}

void TfrmMain::OnMalformed() {
  // A command was answered with a damaged frame; the device is there, so
  // the link stays, and the technician learns the command did not go through.
  TTickPause pause(*this);
  FPrompts->Error({}, U(kMalformedText));
}

void TfrmMain::DeviceReported(const TVersions& versions) {
  SelectDeviceEditor(versions.Hw, versions.Sw);
}

void TfrmMain::OnLogin(const TOutcome& outcome) {
  if (outcome.Kind == TOutcomeKind::Malformed) {
    OnMalformed();
    return;
  }
  // A refusal is said only to a technician who typed the password; the
  // link then shows the dialog (lsAwaitingLogin again).
  if (!outcome.Succeeded() && FLoginDialog != nullptr && FLoginDialog->isVisible())
    FPrompts->Plain(U(FailureText(outcome)));
}

void TfrmMain::OnPassword(const TOutcome& outcome) {
  if (outcome.Succeeded()) return;
  // The device keeps its old password: so does the window, and says so.
  FPassword = FOldPassword;
  TTickPause pause(*this);
  FPrompts->Error({}, U(txt::PasswordNotChanged) + "\n" + U(FailureText(outcome)));
}

void TfrmMain::SelectDeviceEditor(const std::string& hw, const std::string& sw) {
  const bool same =
      !FHwVersion.empty() && FHwVersion == hw && !FSwVersion.empty() && FSwVersion == sw;
  if (!same) {
    if (FEditor != nullptr) {
      FConfig = nullptr;
      delete FEditor;
      FEditor = nullptr;
    }
    FHwVersion = hw;
    FSwVersion = sw;
    FDeviceTitle = U(::DeviceTitle(hw, sw));
    lblVersion->setText(FDeviceTitle);
    // What the sheet said of the last configuration belongs to it, not to
    // this device.
    FOrigin = {};
    FFileName.clear();

    const TEditorChoice choice = ChooseEditor(hw, sw);
    if (TEditorFrame* frame = FEditorFactory(choice.Kind, this, *FPrompts)) {
      frame->setParent(pnlKX);
      frame->setGeometry(0, pnlKXTitle->height(), pnlKX->width(),
                         pnlKX->height() - pnlKXTitle->height());
      FEditor = frame;
      FEditorKind = choice.Kind;
      FConfig = frame;
      frame->show();
      frame->Init(choice.Variant);
      // A new editor's factory values are nobody's edits.
      FCleanJson = frame->ToJson();
    }
    // A blank panel would look like a fault of the program: it says what the
    // device reported and that no editor serves it.
    lblNoEditor->setText(U("Прибор сообщил аппаратную версию ") + U(hw) + U(" и версию ПО ") +
                         U(sw) +
                         U(".\nДля этих версий в программе нет редактора конфигурации: "
                           "её нельзя прочитать, изменить или записать."));
    lblNoEditor->setVisible(FEditor == nullptr);
    const bool on = FConfig != nullptr && FLink.State() == lsLoggedIn;
    btnConfigRead->setEnabled(on);
    btnConfigSave->setEnabled(on);
  } else if (FDeviceTitle.isEmpty()) {
    // The same device back after it was lost: named again.
    FDeviceTitle = U(::DeviceTitle(hw, sw));
    lblVersion->setText(FDeviceTitle);
  }
  btnExport->setEnabled(true);
  btnReport->setEnabled(FConfig != nullptr);
  UpdateStatus();
}

void TfrmMain::OnGidWrite(const TOutcome& outcome) {
  if (outcome.Kind == TOutcomeKind::Malformed) {
    OnMalformed();
    return;
  }
  // After a written GID the link reads it back for the title.
  FPrompts->Plain(U(outcome.Succeeded() ? std::string(kGidWrittenText) : FailureText(outcome)));
}

void TfrmMain::GidReported(const std::string& hex) {
  if (!hex.empty())
    ShowGid(hex);
  else
    SetGID();
}

void TfrmMain::GidUnreadable(const std::string& problem) {
  // A cut answer is no GID: nothing is proposed over it.
  ClearGid();
  TTickPause pause(*this);
  FPrompts->Error({}, U(problem));
}

void TfrmMain::ShowGid(const std::string& hex) {
  QString text = lblVersion->text();
  const qsizetype at = text.indexOf("GID");
  if (at < 0)
    text += " GID " + U(hex);
  else
    text = text.left(at + 4) + U(hex);
  lblVersion->setText(text);
}

void TfrmMain::ClearGid() {
  QString text = lblVersion->text();
  const qsizetype at = text.indexOf(" GID");
  if (at >= 0) lblVersion->setText(text.left(at));
}

void TfrmMain::SetGID() {
  TTickPause pause(*this);
  TfrmSetGID dialog(this);
  dialog.edtGID->setText(
      QString("%1").arg(static_cast<qulonglong>(FNextGid + 1), 12, 16, QChar('0')).toUpper());
  if (FPrompts->Exec(dialog) != QDialog::Accepted) return;
  const QString entered = dialog.edtGID->text();
  if (!GidOkEnabled(entered)) return;
  FNextGid = static_cast<std::int64_t>(entered.toULongLong(nullptr, 16));
  FLink.WriteGid(HexDecode(entered.toStdString()));
  UpdateStatus();
}

// The dialog is modal, but the dispatcher keeps running under it: the link
// hands the device's answers to the blocks on through FirmwareAdvanced.
void TfrmMain::btnFlashClick() {
  if (FLink.State() != lsLoggedIn || FFlashDialog != nullptr) return;
  TfrmFlash dialog(this, *FPrompts, FLink, FConfig, FConverterDir);
  dialog.SetFolder(StartIn(FFirmwareDir));
  FFlashDialog = &dialog;
  FPrompts->Exec(dialog);
  FFlashDialog = nullptr;
  RememberFolder(kFirmwareDirKey, FFirmwareDir, dialog.Folder());
  UpdateStatus();
}

void TfrmMain::FirmwareAdvanced(const TFirmwareUpdate& update) {
  UpdateStatus();
  if (FFlashDialog != nullptr) {
    FFlashDialog->UpdateAdvanced(update);
    return;
  }
  // The dialog was closed while the blocks went on: the window says how it ended.
  if (update.State() == TFirmwareUpdate::TState::Running) return;
  TTickPause pause(*this);
  if (update.State() == TFirmwareUpdate::TState::Written) {
    FPrompts->Information({}, U(kFirmwareWritten));
  } else {
    FPrompts->Error(U(txt::ErrorCaption), U(kFirmwareWriteError) + "\n" + U(update.FailureText()));
  }
}

void TfrmMain::KeyPresented(const std::string& key) {
  if (FEditor == nullptr) return;
  try {
    FEditor->KeyEvent(key);
  } catch (const std::exception& error) {
    FPrompts->Error({}, QString::fromUtf8(error.what()));
  }
}

void TfrmMain::btnChangePassClick() {
  if (FLink.State() != lsLoggedIn) return;
  TTickPause pause(*this);
  TfrmNewPass dialog(this);
  dialog.setWindowTitle(U(txt::NewPassCaption));
  dialog.FCurrPass = FPassword;
  dialog.FExactLen = 0;
  dialog.FMaxLen = static_cast<int>(kMaxPasswordLength);
  dialog.edtCurrPass->clear();
  dialog.edtNewPass->clear();
  dialog.edtNewPassCheck->clear();
  if (FPrompts->Exec(dialog) != QDialog::Accepted) return;
  const QString password = dialog.edtNewPass->text();
  std::string bytes;
  std::string problem;
  if (!DevicePassword(password.toStdString(), bytes, problem)) {
    FPrompts->Error(QString(), QString::fromStdString(problem));
    return;
  }
  FOldPassword = FPassword;
  FLink.ChangePassword(bytes);
  FPassword = password;
  UpdateStatus();
}

void TfrmMain::btnConfigReadClick() {
  if (FConfig == nullptr) return;
  // What the technician has typed since the last read, write or save would
  // be replaced without a trace.
  if (FConfig->ToJson() != FCleanJson) {
    TTickPause pause(*this);
    if (!FPrompts->Confirm(U(txt::UnsavedCaption), U(txt::ReadOverEdits))) return;
  }
  FLink.ReadConfig();
  UpdateStatus();
}

bool TfrmMain::BuildConfigFrame(std::string& frame) {
  if (FConfig == nullptr) return false;
  try {
    frame = ConfigWriteRequest(FConfig->ToDevice());
  } catch (const std::exception& error) {
    // Nothing goes to the device when the image cannot be built whole.
    TTickPause pause(*this);
    FPrompts->Error({}, QString::fromUtf8(error.what()));
    return false;
  }
  return true;
}

void TfrmMain::btnConfigSaveClick() {
  std::string frame;
  if (BuildConfigFrame(frame)) FLink.WriteConfig(frame);
  UpdateStatus();
}

void TfrmMain::OnConfig(const TOutcome& outcome) {
  // Without an editor there is nothing to fill or to mark as stored.
  if (FConfig == nullptr) return;
  if (outcome.Kind == TOutcomeKind::Malformed) {
    OnMalformed();
    return;
  }
  if (outcome.Step == TStep::ConfigWrite) {
    if (outcome.Succeeded()) {
      FSavedJson = FCleanJson = FConfig->ToJson();
      FPrompts->Plain(U(kConfigWrittenText));
    } else {
      FPrompts->Plain(U(FailureText(outcome)));
    }
    return;
  }
  if (!outcome.Succeeded()) {
    // A read the device refused leaves the editor as it was.
    FPrompts->Error(U(txt::ConfigReadErrorCaption), U(FailureText(outcome)));
    return;
  }
  try {
    FConfig->FromDevice(outcome.Value);
  } catch (const std::exception& error) {
    // The reason (how many bytes came, a checksum that does not match) goes
    // on a second line: it tells the technician whether to simply try again.
    FPrompts->Error(U(txt::ConfigReadErrorCaption),
                    U(kConfigReadErrorText) + "\n" + QString::fromUtf8(error.what()));
    return;
  }
  // The configuration now comes from this device, read now.
  const QString port = IsDemo() ? U(txt::SourceDemo) : U(FLink.Identity().Port);
  FOrigin.Source =
      U(txt::SourceRead).arg(port, QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm"));
  FOrigin.Gid = FLink.Identity().Gid;
  FFileName.clear();
  FPrompts->Plain(U(kConfigReadText));
  FSavedJson = FCleanJson = FConfig->ToJson();
}

QString TfrmMain::StatusText() const {
  QStringList parts;
  const TLinkState state = FLink.State();
  if (state != lsDisconnected) parts << (IsDemo() ? U(txt::SourceDemo) : U(FLink.Identity().Port));
  if (state != lsDisconnected && !FLink.Identity().Versions.Hw.empty()) {
    const TVersions& v = FLink.Identity().Versions;
    parts << U(DeviceName(v.Hw)) + U(", ПО ") + U(v.Sw);
  }
  switch (state) {
    case lsDisconnected:
      parts << U("Нет связи с прибором");
      break;
    case lsConnecting:
      parts << U("Ожидание ответа прибора");
      break;
    case lsAwaitingLogin:
      parts << U("Вход: ожидание пароля");
      break;
    case lsLoggedIn:
      parts << U("На связи");
      break;
    case lsUpdating:
      if (const TFirmwareUpdate* update = FLink.Update())
        parts << U("Запись прошивки: передано %1 из %2 блоков")
                     .arg(update->Acknowledged())
                     .arg(update->Blocks());
      break;
  }
  const TOperation running = FLink.Operation();
  if (running != TOperation::None && running != TOperation::Flash) {
    parts << U(OperationName(running)) + U("…");
  } else if (const TOperationRecord& last = FLink.LastOperation();
             last.Operation != TOperation::None && running == TOperation::None) {
    const QDateTime when = QDateTime::fromSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::seconds>(last.Time.time_since_epoch()).count());
    // The first line of the message, without its closing mark: a comma follows.
    QString outcome = last.Ok ? U("успешно") : U(last.Text).section('\n', 0, 0);
    while (outcome.endsWith('.') || outcome.endsWith('!') || outcome.endsWith(' ')) outcome.chop(1);
    parts << U(OperationName(last.Operation)) + ": " + outcome + ", " + when.toString("HH:mm:ss");
  }
  if (FRecords != nullptr)
    if (const QString note = FRecords->Note(); !note.isEmpty()) parts << note;
  return parts.join(U(" · "));
}

void TfrmMain::UpdateStatus() {
  // A line too long for the strip loses its end, and is whole in the tooltip.
  const QString text = StatusText();
  const int room = lblStatus->contentsRect().width() - 4;
  const QString shown = lblStatus->fontMetrics().elidedText(text, Qt::ElideRight, room);
  if (lblStatus->text() != shown) lblStatus->setText(shown);
  lblStatus->setToolTip(shown == text ? QString() : text);
  UpdateTitle();
}

void TfrmMain::UpdateTitle() {
  QString title = U(kAppTitle);
  if (IsDemo()) title += " - " + FDemoNotice;
  if (!FFileName.isEmpty()) title += " - " + QFileInfo(FFileName).fileName();
  if (IsUnsaved()) title += " *";
  if (windowTitle() != title) setWindowTitle(title);
}

void TfrmMain::LoadWindowSettings() {
  const std::unique_ptr<QSettings> settings = ProgramSettings(FSettingsFile);
  FConfigDir = settings->value(kConfigDirKey).toString();
  FFirmwareDir = settings->value(kFirmwareDirKey).toString();
  FLastPort = settings->value(kPortKey).toString().toStdString();
  // Where it was closed last time (brought onto a screen that is still
  // there), else the middle of the screen.
  if (!restoreGeometry(settings->value(kGeometryKey).toByteArray()))
    if (const QScreen* screen = this->screen())
      move(screen->availableGeometry().center() - rect().center());
}

void TfrmMain::Remember(const char* key, const QVariant& value) {
  ProgramSettings(FSettingsFile)->setValue(key, value);
}

void TfrmMain::RememberFolder(const char* key, QString& folder, const QString& chosen) {
  if (chosen.isEmpty() || chosen == folder) return;
  folder = chosen;
  Remember(key, folder);
}

std::string TfrmMain::SaveTarget(const char* title, const char* filter, const char* suffix,
                                 std::string (*fix)(const std::string&), const QString& start) {
  const QString chosen = FPrompts->SaveFileName(U(title), U(filter), suffix, start);
  if (chosen.isEmpty()) return {};
  std::string path = QFile::encodeName(chosen).toStdString();
  if (fix != nullptr) path = fix(path);
  if (QFileInfo::exists(QFile::decodeName(path.c_str())) &&
      !FPrompts->Confirm(U(txt::ConfirmCaption), U(txt::Overwrite)))
    return {};
  return path;
}

void TfrmMain::btnExportClick() {
  TTickPause pause(*this);
  if (FConfig == nullptr) {
    FPrompts->Information({}, U(txt::NothingToSave));
    return;
  }
  const std::string json = FConfig->ToJson();
  // The open file again, else a new name that says what it holds.
  const QString start =
      !FFileName.isEmpty()
          ? FFileName
          : StartIn(FConfigDir,
                    U(SuggestedConfigName(
                        EditorName(ChooseEditor(FHwVersion, FSwVersion).Kind), ObjectNumber(json),
                        QDate::currentDate().toString(Qt::ISODate).toStdString())));
  const std::string path =
      SaveTarget(txt::SaveTitle, txt::CfgFilter, "cfg", &ConfigFileName, start);
  if (path.empty()) return;
  const QString file = QFile::decodeName(path.c_str());
  RememberFolder(kConfigDirKey, FConfigDir, QFileInfo(file).absolutePath());
  std::string error;
  if (!WriteFileAtomically(path, RenderConfigFile(json, {FHwVersion, FSwVersion}), error)) {
    FPrompts->Error({}, U(error));
    return;
  }
  FSavedJson = FCleanJson = json;
  FFileName = file;
  UpdateTitle();
}

void TfrmMain::btnReportClick() {
  TTickPause pause(*this);
  const TModelCard* card = CardOf(ChooseEditor(FHwVersion, FSwVersion).Kind);
  if (FConfig == nullptr || card == nullptr || card->Captions == nullptr) {
    FPrompts->Information({}, U(txt::NothingToReport));
    return;
  }
  const std::string path = SaveTarget(txt::ReportTitle, txt::ReportFilter, "pdf");
  if (path.empty()) return;
  // The GID and the source are the configuration's, not the link's: a
  // configuration opened from a file has no GID, one read has its device's.
  QString source = FOrigin.Source.isEmpty() ? U(txt::SourceUnknown) : FOrigin.Source;
  if (!FOrigin.Source.isEmpty() && IsUnsaved()) source += "; " + U(txt::EditedSince);
  std::string html;
  try {
    html = SheetHtml(*FConfig, {FHwVersion, FSwVersion}, FOrigin.Gid, source.toStdString());
  } catch (const std::exception& e) {
    FPrompts->Error({}, U(txt::ReportFailed) + "\n" + U(e.what()));
    return;
  }
  const QString suffix = QFileInfo(QFile::decodeName(path.c_str())).suffix().toLower();
  const std::string data = suffix == "html" || suffix == "htm" ? html : PdfOfHtml(html);
  std::string error;
  if (!WriteFileAtomically(path, data, error)) FPrompts->Error({}, U(error));
}

void TfrmMain::btnImportClick() {
  TTickPause pause(*this);
  if (IsUnsaved() && FPrompts->Confirm(U(txt::UnsavedCaption), U(txt::SaveQuestion)))
    btnExportClick();
  const QString chosen =
      FPrompts->OpenFileName(U(txt::OpenTitle), U(txt::CfgFilter), "cfg", StartIn(FConfigDir));
  if (chosen.isEmpty()) return;
  RememberFolder(kConfigDirKey, FConfigDir, QFileInfo(chosen).absolutePath());
  std::string text;
  std::string error;
  if (!ReadWholeFile(QFile::encodeName(chosen).toStdString(), text, error)) {
    FPrompts->Error({}, U(error));
    return;
  }
  if (OpenConfigText(text, QDir::toNativeSeparators(chosen), false)) FFileName = chosen;
  UpdateTitle();
}

bool TfrmMain::OpenConfigText(const std::string& text, const QString& source, bool fromRegister) {
  std::string badFile;  // why the file is no configuration file, where that is known
  const TVersions file = ReadFileVersions(text, &badFile);
  const TLinkState state = FLink.State();
  const bool deviceAnswered = state == lsAwaitingLogin || state == lsLoggedIn;
  if (!deviceAnswered && !file.Hw.empty() && !file.Sw.empty()) SelectDeviceEditor(file.Hw, file.Sw);

  bool taken = false;
  const TFileFit fit = FileFit(file, {FHwVersion, FSwVersion});
  if (fit == TFileFit::BadFile) {
    FPrompts->Plain(U(txt::BadFileFormat) + (badFile.empty() ? QString() : "\n" + U(badFile)));
  } else if (fit == TFileFit::OtherDevice) {
    FPrompts->Plain(U(txt::OtherDevice));
  } else if (FConfig == nullptr) {
    FPrompts->Information({}, U(txt::NoEditorForFile));
  } else if (fit == TFileFit::Fits || !deviceAnswered ||
             FPrompts->Confirm(U(txt::ConfirmCaption),
                               U(kOtherFirmwareText) + U(txt::OtherFirmwareQuestion))) {
    const std::string backup = FConfig->ToJson();
    if (!FConfig->FromJson(text)) {
      // The editor's reason names the member to mend in the file.
      const std::string why = FConfig->JsonError();
      FPrompts->Plain(U(txt::LoadFailed) + (why.empty() ? QString() : "\n" + U(why)));
      FConfig->FromJson(backup);
    } else {
      // The configuration is now the file's: no device's GID goes with it.
      FOrigin.Source = source;
      FOrigin.Gid.clear();
      FFileName.clear();  // the caller names the file when it is one
      taken = true;
    }
  }
  // A configuration from the register is not what the device holds: the
  // save button's tint says so until it is written or saved.
  if (FConfig != nullptr && !(fromRegister && taken)) FSavedJson = FCleanJson = FConfig->ToJson();
  return taken;
}

void TfrmMain::CompareWithEditor(const std::string& text, const QString& source) {
  if (FConfig == nullptr) {
    FPrompts->Information(U(txt::CompareCaption), U(txt::NothingToCompare));
    return;
  }
  const TVersions theirs = ReadFileVersions(text);
  const TVersions ours{FHwVersion, FSwVersion};
  const TEditorChoice choice = ChooseEditor(ours.Hw, ours.Sw);
  std::unique_ptr<IKXConfig> other = ModelForVersions(theirs.Hw, theirs.Sw);
  if (!other || ChooseEditor(theirs.Hw, theirs.Sw).Kind != choice.Kind || !other->FromJson(text)) {
    FPrompts->Information(U(txt::CompareCaption), U(txt::OtherEditor));
    return;
  }
  const std::string mine = FConfig->ToJson();
  const std::string past = other->ToJson();
  const std::vector<std::string> lines = LabelledDifferences(
      CardOf(choice.Kind)->Captions(), past, theirs, *other, mine, ours, *FConfig);
  QString shown;
  if (lines.empty()) {
    shown = ConfigDifferences(past, theirs, mine, ours).empty() ? U(txt::SameAsEditor)
                                                                 : U(txt::OnlyHiddenDiffer);
  } else {
    shown = source + U(" → редактор:\n\n");
    for (const std::string& line : lines) shown += U(line) + "\n";
  }
  FPrompts->Information(U(txt::CompareCaption), shown);
}

void TfrmMain::btnRegisterClick() {
  TTickPause pause(*this);
  std::string object;
  if (FConfig != nullptr) object = ObjectNumber(FConfig->ToJson());
  const std::string gid = FLink.Identity().Gid.empty() ? FOrigin.Gid : FLink.Identity().Gid;
  const TWindowRecords::TChoice choice = FRecords->Browse(gid, object);
  switch (choice.Action) {
    case TWindowRecords::TAction::None:
      return;
    case TWindowRecords::TAction::Compare:
      CompareWithEditor(choice.Config, choice.Source);
      return;
    case TWindowRecords::TAction::Open:
    case TWindowRecords::TAction::Write:
      break;
  }
  if (IsUnsaved() && FPrompts->Confirm(U(txt::UnsavedCaption), U(txt::SaveQuestion)))
    btnExportClick();
  if (!OpenConfigText(choice.Config, choice.Source, true)) return;
  if (choice.Action != TWindowRecords::TAction::Write) return;
  if (!btnConfigSave->isEnabled()) {
    FPrompts->Information(U(txt::RegisterCaption), U(kNoAnswerText));
    return;
  }
  if (FPrompts->Confirm(U(txt::ConfirmCaption), U(txt::WriteFromRegister))) btnConfigSaveClick();
}

void TfrmMain::btnSeriesClick() {
  TTickPause pause(*this);
  // The series opens each device's port itself: this connection goes first
  // (an update under way only when the technician says so).
  if (FLink.IsOpen()) {
    Disconnect();
    if (FLink.IsOpen()) return;
  }
  TfrmSeries dialog(*FPrompts, FRecords, FPortLister, this);
  dialog.SetExchangeLog(FLog);
  dialog.SetFolder(StartIn(FConfigDir));
  if (FConfig != nullptr)
    dialog.SetEditorTemplate(RenderConfigFile(FConfig->ToJson(), {FHwVersion, FSwVersion}));
  FPrompts->Exec(dialog);
  RememberFolder(kConfigDirKey, FConfigDir, dialog.Folder());
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  TTickPause pause(*this);
  // Leaving in the middle of an update leaves a device with half a firmware:
  // only the technician's explicit choice, with the risk said, does that,
  // whether or not the update's dialog is still open.
  if (!MayAbandonUpdate(txt::CloseAnyway)) {
    event->ignore();
    return;
  }
  if (IsUnsaved() && !FPrompts->Confirm(U(txt::UnsavedCaption), U(txt::ExitQuestion))) {
    event->ignore();
    return;
  }
  if (FLink.State() != lsDisconnected) Disconnect(true);
  event->accept();
  Remember(kGeometryKey, saveGeometry());
}

void TfrmMain::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && FLoginDialog != nullptr &&
      FLoginDialog->isVisible())
    FLoginDialog->raise();
  QWidget::changeEvent(event);
}
