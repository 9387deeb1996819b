#include "ui/flash_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "editors/config_file.h"
#include "editors/firmware_file.h"
#include "editors/kx_config.h"
#include "session/firmware_converter.h"
#include "session/protocol.h"
#include "ui/dialog_parts.h"
#include "ui/help_window.h"
#include "ui/prompts.h"

namespace {

namespace txt {
const char* const Caption = "Записать ПО";
const char* const Load = "Загрузить";
const char* const Cancel = "Отмена";
const char* const SaveConfig = "Записать конфигурацию";
const char* const OpenTitle = "Выберить файл с прошивкой";
const char* const HexFilter = "Файл с прошивкой HEX (*.hex)";
const char* const DmpFilter = "Файл с прошивкой (*.dmp)";
const char* const LoadErrorCaption = "Ошибка загрузки";
const char* const ConfirmCaption = "Подтверждение смены прошивки";
const char* const ErrorCaption = "Ошибка";
const char* const Choose = "Выберите файл с прошивкой.";
const char* const Converting = "Преобразование файла HEX...";
const char* const Sending = "Запись прошивки...";
const char* const NothingSent = kNothingSentText;
const char* const ConverterMissing = kConverterMissingText;
const char* const ConverterNotStarted = kConverterNotStartedText;
const char* const ConverterFailed = kConverterFailedText;
const char* const ConverterNoOutput = kConverterNoOutputText;
const char* const NoConfigCaption = "Конфигурация";
const char* const WithoutConfig = "Прошивка будет записана без конфигурации.";
const char* const NoLogin = "Прибор не на связи: прошивка не записана.";
const char* const RunningCaption = "Идёт запись прошивки";
const char* const CloseWhileRunning =
    "Прошивка записывается: передано %1 из %2 блоков.\n"
    "Запись продолжится и без этого окна; её ход виден в строке состояния главного окна. "
    "Не отключайте прибор до её конца.\n\nЗакрыть окно?";
}  // namespace txt

QString U(const char* text) {
  return QString::fromUtf8(text);
}
QString U(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

QString TfrmFlash::ConverterName() {
  return U(::ConverterName());
}

TfrmFlash::TfrmFlash(QWidget* owner, IPrompts& prompts, TDeviceLink& link, IKXConfig* config,
                     QString converterDir)
    : QDialog(owner),
      FPrompts(prompts),
      FLink(link),
      FConfig(config),
      FConverterDir(std::move(converterDir)) {
  setObjectName("frmFlash");
  setWindowTitle(U(txt::Caption));
  SetDialogFont(*this);
  AddHelpKey(*this, [] { return QStringLiteral("firmware.md"); });

  lblStatus = new QLabel(U(txt::Choose), this);
  lblStatus->setObjectName("lblStatus");
  sgFlashProgress1 = new QProgressBar(this);
  sgFlashProgress1->setObjectName("sgFlashProgress1");
  sgFlashProgress1->setRange(0, 1);
  sgFlashProgress1->setValue(0);
  sgFlashProgress1->setFormat("%p%");
  sgFlashProgress1->setTextVisible(true);
  chbSaveConfig = new QCheckBox(U(txt::SaveConfig), this);
  chbSaveConfig->setObjectName("chbSaveConfig");
  // Without an editor there is no configuration to write.
  chbSaveConfig->setEnabled(FConfig != nullptr);
  btnFlash = new QPushButton(U(txt::Load), this);
  btnFlash->setObjectName("btnFlash");
  btnFlash->setAutoDefault(false);
  btnCancel = new QPushButton(U(txt::Cancel), this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setDefault(true);
  connect(btnFlash, &QPushButton::clicked, this, &TfrmFlash::btnFlashClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(chbSaveConfig);
  buttons->addStretch();
  buttons->addWidget(btnFlash);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblStatus);
  layout->addWidget(sgFlashProgress1);
  layout->addLayout(buttons);
  setFixedSize(380, 110);
}

void TfrmFlash::SetStatus(const QString& text) {
  lblStatus->setText(text);
}

void TfrmFlash::btnFlashClick() {
  if (FSending || FBusy) return;
  FBusy = true;
  btnFlash->setEnabled(false);
  struct TUnbusy {
    TfrmFlash& Dialog;
    ~TUnbusy() {
      Dialog.FBusy = false;
      if (!Dialog.FSending && !Dialog.FEnded) Dialog.btnFlash->setEnabled(true);
    }
  } unbusy{*this};

  const bool converter = QFileInfo(QDir(FConverterDir).filePath(ConverterName())).isFile();
  const QString filter =
      converter ? U(txt::HexFilter) + ";;" + U(txt::DmpFilter) : U(txt::DmpFilter);
  const QString chosen = FPrompts.OpenFileName(U(txt::OpenTitle), filter, "dmp", FFolder);
  if (chosen.isEmpty()) return;
  FFolder = QFileInfo(chosen).absolutePath();
  const QString path = FirmwarePath(chosen);
  if (path.isEmpty()) return;

  auto refuse = [this](const QString& caption, const QString& text) {
    SetStatus(U(txt::NothingSent));
    FPrompts.Error(caption, text);
  };
  std::string text, error;
  if (!ReadWholeFile(QFile::encodeName(path).toStdString(), text, error, kFirmwareFileLimit)) {
    refuse(U(txt::LoadErrorCaption), U(error) + "\n" + U(txt::NothingSent));
    return;
  }
  const TFirmwareFile file = ReadFirmwareFile(text);
  const std::size_t reserved = 1 + (chbSaveConfig->isChecked() ? 1 : 0);
  const TVersions device = FLink.Identity().Versions;
  const std::string refusal = FirmwareFileRefusal(file, device.Hw, FLink.FreeSlots(), reserved);
  if (!refusal.empty()) {
    // The other-hardware text stands alone, as the technician knows it.
    const bool otherDevice = refusal == kFirmwareOtherDevice;
    refuse(U(txt::LoadErrorCaption),
           otherDevice ? U(refusal) : U(refusal) + "\n" + U(txt::NothingSent));
    return;
  }
  if (file.HasVersion &&
      !FPrompts.Confirm(U(txt::ConfirmCaption), U(FirmwareChangeQuestion(device.Sw, file.Sw)))) {
    SetStatus(U(txt::NothingSent));
    return;
  }
  std::string configFrame;
  if (!ConfigToFollow(file.HasVersion ? file.Sw : std::string(), configFrame)) {
    SetStatus(U(txt::NothingSent));
    return;
  }
  // The link may have dropped while a question or the converter waited.
  if (!FLink.LoggedIn() || !FLink.StartFirmware(file.Frames, configFrame)) {
    refuse(U(txt::ErrorCaption), U(txt::NoLogin));
    return;
  }

  // From here on the device is being written: the dialog can no longer be
  // cancelled by its button, and the choice of the configuration stands.
  FSending = true;
  chbSaveConfig->setEnabled(false);
  btnCancel->setEnabled(false);
  btnFlash->setEnabled(false);
  // The gauge runs from 0 to the last block's number; the last "ok" ends it.
  sgFlashProgress1->setRange(0, static_cast<int>(std::max<std::size_t>(Blocks() - 1, 1)));
  sgFlashProgress1->setValue(0);
  SetStatus(U(txt::Sending));
}

bool TfrmFlash::ConfigToFollow(const std::string& newSw, std::string& frame) {
  frame.clear();
  if (!chbSaveConfig->isChecked()) return true;
  // The configuration is built for the firmware the device runs now; after a
  // firmware that reads another image it would be written wrong.
  const TVersions& device = FLink.Identity().Versions;
  const std::string refusal =
      ConfigAcrossFirmwareRefusal(device.Hw, device.Sw, newSw, FConfig ? FConfig->ToJson() : "");
  if (!refusal.empty()) {
    FPrompts.Information(U(txt::NoConfigCaption), U(refusal) + "\n" + U(txt::WithoutConfig));
    return true;
  }
  // The configuration is built before the firmware goes: a field that cannot
  // be written stops the whole update rather than leave it half done.
  return ConfigFrame(frame);
}

bool TfrmFlash::ConfigFrame(std::string& frame) {
  if (FConfig == nullptr) return false;
  try {
    frame = ConfigWriteRequest(FConfig->ToDevice());
  } catch (const std::exception& error) {
    // Nothing goes to the device when the image cannot be built whole.
    FPrompts.Error({}, QString::fromUtf8(error.what()));
    return false;
  }
  return true;
}

std::size_t TfrmFlash::Blocks() const {
  return FSending && FLink.Update() ? FLink.Update()->Blocks() : 0;
}

std::size_t TfrmFlash::Acknowledged() const {
  return FSending && FLink.Update() ? FLink.Update()->Acknowledged() : 0;
}

QString TfrmFlash::FirmwarePath(const QString& chosen) {
  if (IsHexFirmwareName(chosen.toStdString())) return RunConverter(chosen);
  if (!QFileInfo(chosen).isFile()) {
    // The open dialog only offers files that exist; one that vanished since
    // is not there to send.
    return {};
  }
  return chosen;
}

QString TfrmFlash::RunConverter(const QString& hex) {
  const QString program = QDir(FConverterDir).filePath(ConverterName());
  if (!QFileInfo(program).isFile()) {
    FPrompts.Error(U(txt::LoadErrorCaption), U(txt::ConverterMissing));
    return {};
  }
  const QString dmp = QString::fromStdString(DumpNameFor(hex.toStdString()));
  // An old ".dmp" beside the ".hex" must not pass for the converter's work.
  const QFileInfo before(dmp);
  const bool existed = before.exists();
  const QDateTime oldTime = existed ? before.lastModified() : QDateTime();
  const qint64 oldSize = existed ? before.size() : -1;

  SetStatus(U(txt::Converting));
  QProcess process;
  QEventLoop loop;
  connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) loop.quit();
  });
  // Each path is one argument, so blanks in folder names need no quoting.
  process.start(program, {hex, dmp});
  // The window keeps drawing and the link keeps running while it works.
  if (process.state() != QProcess::NotRunning || process.error() != QProcess::FailedToStart)
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  SetStatus(U(txt::Choose));

  if (process.error() == QProcess::FailedToStart) {
    FPrompts.Error(U(txt::LoadErrorCaption),
                   U(txt::ConverterNotStarted) + program + "\n" + process.errorString());
    return {};
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    FPrompts.Error(U(txt::LoadErrorCaption), U(txt::ConverterFailed) +
                                                 QString::number(process.exitCode()) + ").\n" +
                                                 U(txt::NothingSent));
    return {};
  }
  const QFileInfo after(dmp);
  if (!after.isFile() || (existed && after.lastModified() == oldTime && after.size() == oldSize)) {
    FPrompts.Error(U(txt::LoadErrorCaption),
                   U(txt::ConverterNoOutput) + dmp + ".\n" + U(txt::NothingSent));
    return {};
  }
  return dmp;
}

void TfrmFlash::UpdateAdvanced(const TFirmwareUpdate& update) {
  if (!FSending || FEnded) return;
  switch (update.State()) {
    case TFirmwareUpdate::TState::Running:
      sgFlashProgress1->setValue(static_cast<int>(
          std::min<std::size_t>(update.Acknowledged(), sgFlashProgress1->maximum())));
      return;
    case TFirmwareUpdate::TState::Failed: {
      Fail(U(update.FailureText()));
      return;
    }
    case TFirmwareUpdate::TState::Written:
      break;
  }
  sgFlashProgress1->setValue(sgFlashProgress1->maximum());
  FSending = false;
  FPrompts.Information({}, U(kFirmwareWritten));
  done(QDialog::Accepted);
}

void TfrmFlash::LinkLost() {
  if (FEnded) return;
  FSending = false;
  done(QDialog::Rejected);
}

void TfrmFlash::reject() {
  if (FSending) return;
  QDialog::reject();
}

void TfrmFlash::closeEvent(QCloseEvent* event) {
  if (!FSending) {
    QDialog::closeEvent(event);
    return;
  }
  const QString question = U(txt::CloseWhileRunning).arg(Acknowledged()).arg(Blocks());
  if (!FPrompts.Confirm(U(txt::RunningCaption), question)) {
    event->ignore();
    return;
  }
  // The update goes on without the dialog: the window follows it.
  FSending = false;
  event->accept();
  done(QDialog::Rejected);
}

void TfrmFlash::Fail(const QString& detail) {
  FSending = false;
  FPrompts.Error(U(txt::ErrorCaption), U(kFirmwareWriteError) + "\n" + detail);
  done(QDialog::Rejected);
}

void TfrmFlash::done(int result) {
  FEnded = true;
  QDialog::done(result);
}
