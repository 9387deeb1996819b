#include "ui/flash_dialog.h"

#include <QCheckBox>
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
#include "ui/dialog_parts.h"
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
const char* const NothingSent = "Ничего не отправлено в прибор.";
const char* const ConverterMissing = "Программа преобразования файлов HEX не найдена.";
const char* const ConverterNotStarted = "Не удалось запустить программу преобразования ";
const char* const ConverterFailed = "Программа преобразования завершилась с ошибкой (код ";
const char* const ConverterNoOutput = "Программа преобразования не записала файл ";
const char* const LinkLostText = "Связь с прибором потеряна.";
const char* const NoLogin = "Прибор не на связи: прошивка не записана.";
}  // namespace txt

QString U(const char* text) {
  return QString::fromUtf8(text);
}
QString U(const std::string& text) {
  return QString::fromStdString(text);
}

QString BlockOf(std::size_t block, std::size_t count) {
  return QString("%1 из %2").arg(block).arg(count);
}

}  // namespace

QString TfrmFlash::ConverterName() {
#ifdef Q_OS_WIN
  return "crypthex.exe";
#else
  return "crypthex";
#endif
}

TfrmFlash::TfrmFlash(QWidget* owner, IPrompts& prompts, TFlashHost host)
    : QDialog(owner), FPrompts(prompts), FHost(std::move(host)) {
  setObjectName("frmFlash");
  setWindowTitle(U(txt::Caption));
  SetDialogFont(*this);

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
  chbSaveConfig->setEnabled(FHost.HasConfig);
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

  const bool converter = QFileInfo(QDir(FHost.ConverterDir).filePath(ConverterName())).isFile();
  const QString filter =
      converter ? U(txt::HexFilter) + ";;" + U(txt::DmpFilter) : U(txt::DmpFilter);
  const QString chosen = FPrompts.OpenFileName(U(txt::OpenTitle), filter, "dmp");
  if (chosen.isEmpty()) return;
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
  const std::string refusal = FirmwareFileRefusal(file, FHost.Hw, FHost.FreeSlots(), reserved);
  if (!refusal.empty()) {
    // The other-hardware text stands alone, as the technician knows it.
    const bool otherDevice = refusal == kFirmwareOtherDevice;
    refuse(U(txt::LoadErrorCaption),
           otherDevice ? U(refusal) : U(refusal) + "\n" + U(txt::NothingSent));
    return;
  }
  if (file.HasVersion &&
      !FPrompts.Confirm(U(txt::ConfirmCaption), U(FirmwareChangeQuestion(FHost.Sw, file.Sw)))) {
    SetStatus(U(txt::NothingSent));
    return;
  }
  // The configuration is built before the firmware goes: a field that cannot
  // be written stops the whole update rather than leave it half done.
  std::string configFrame;
  if (chbSaveConfig->isChecked() && !FHost.ConfigFrame(configFrame)) {
    SetStatus(U(txt::NothingSent));
    return;
  }
  if (!FHost.LoggedIn()) {
    refuse(U(txt::ErrorCaption), U(txt::NoLogin));
    return;
  }

  // The commands go into the queue in one step: the exchange thread never
  // sees a gap in which it would poll the device in the middle of the update.
  std::vector<std::string> commands;
  commands.reserve(file.Frames.size() + 2);
  commands.emplace_back(kFirmwareInitCommand);
  commands.insert(commands.end(), file.Frames.begin(), file.Frames.end());
  if (!configFrame.empty()) commands.push_back(configFrame);
  if (!FHost.SendAll(commands)) {
    refuse(U(txt::ErrorCaption), U(txt::NoLogin));
    return;
  }

  // From here on the device is being written: the dialog can no longer be
  // cancelled by its button, and the choice of the configuration stands.
  FSending = true;
  chbSaveConfig->setEnabled(false);
  btnCancel->setEnabled(false);
  btnFlash->setEnabled(false);
  FBlocks = file.Frames.size();
  FProgress = 0;
  // The gauge runs from 0 to the last block's number; the last "ok" ends it.
  sgFlashProgress1->setRange(0, static_cast<int>(std::max<std::size_t>(FBlocks - 1, 1)));
  sgFlashProgress1->setValue(0);
  SetStatus(U(txt::Sending));
}

QString TfrmFlash::FirmwarePath(const QString& chosen) {
  if (chosen.endsWith(".hex")) return RunConverter(chosen);
  if (!QFileInfo(chosen).isFile()) {
    // The open dialog only offers files that exist; one that vanished since
    // is not there to send.
    return {};
  }
  return chosen;
}

QString TfrmFlash::RunConverter(const QString& hex) {
  const QString program = QDir(FHost.ConverterDir).filePath(ConverterName());
  if (!QFileInfo(program).isFile()) {
    FPrompts.Error(U(txt::LoadErrorCaption), U(txt::ConverterMissing));
    return {};
  }
  const QString dmp = hex.left(hex.size() - 4) + ".dmp";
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

bool TfrmFlash::FirmwareReply(const std::string& reply) {
  if (!FSending || FEnded) return false;
  if (reply.find("<ok>") == std::string::npos) {
    Fail(QString("Блок %1 не принят прибором.").arg(BlockOf(FProgress + 1, FBlocks)));
    return true;
  }
  const bool last = FProgress + 1 == FBlocks;
  ++FProgress;
  sgFlashProgress1->setValue(
      static_cast<int>(std::min<std::size_t>(FProgress, sgFlashProgress1->maximum())));
  if (!last) return false;
  FSending = false;
  FPrompts.Information({}, U(kFirmwareWritten));
  done(QDialog::Accepted);
  return true;
}

void TfrmFlash::NoAnswer() {
  if (!FSending || FEnded) return;
  Fail(QString("Прибор не ответил на блок %1.").arg(BlockOf(FProgress + 1, FBlocks)));
}

void TfrmFlash::LinkLost() {
  if (!FSending || FEnded) return;
  Fail(U(txt::LinkLostText));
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
