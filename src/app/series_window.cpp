/*
 * Runs the window that writes one template into a row of devices plugged in one after another.
 * UseTemplate checks the text and offers a first number, btnStartClick turns the fields into a
 * plan and makes FSeries, and from then on a timer hands it the current port list. Refresh redraws
 * the window from FSeries when a tick reports a change. A template must be taken before a series
 * can start, and once FSeries exists the template, password and GID settings stay frozen. The
 * close button and Esc both pass through MayClose, which asks before a write is broken off.
 */
#include "app/series_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <vector>

#include "app/window_register.h"
#include "editors/config_file.h"
#include "editors/cp1251.h"
#include "editors/editor_select.h"
#include "editors/model_card.h"
#include "session/outcome.h"
#include "session/protocol.h"
#include "ui/dialog_parts.h"
#include "ui/help_window.h"
#include "ui/prompts.h"
#include "ui/report_pdf.h"

namespace {

namespace txt {
// The texts are UTF-8 and reach the screen through U(). Places marked %1, %2 and %3 are filled by
// QString::arg, lowest number first, so the order of the arg calls must follow the numbering.
const char* const Caption = "Серия приборов";
const char* const Template = "Шаблон";
const char* const NoTemplate = "Шаблон не выбран.";
const char* const TemplateFile = "Открыть шаблон...";
const char* const TemplateEditor = "Из редактора";
const char* const TemplateEditorSource = "конфигурация в редакторе";
const char* const OpenTemplate = "Открыть шаблон серии";
const char* const CfgFilter = "Конфигурационный файл (*.cfg)";
const char* const NumberOf = "Первый номер (%1):";
const char* const NumberHex = "Первый идентификатор (%1, шестнадцатеричный):";
const char* const NoNumber =
    "В конфигурации этой модели нет номера объекта: все приборы получат шаблон как есть.";
const char* const Password = "Пароль доступа:";
const char* const GiveGid = "Выдавать GID приборам без GID, начиная с:";
const char* const GiveGidHint =
    "Прибор, в котором GID ещё не записан, получит следующий GID, которого нет в реестре; "
    "прибор с GID сохранит свой.";
const char* const NoGid = "Приборы этой модели не хранят GID.";
const char* const BadGid = "GID «%1» не годится: нужны 12 шестнадцатеричных цифр, не все нули.";
const char* const CounterGid = " · следующий GID: %1";
const char* const Start = "Начать серию";
const char* const Stop = "Остановить";
const char* const Resume = "Продолжить";
const char* const Csv = "Сохранить список (CSV)...";
const char* const Sheets = "Листы конфигурации (PDF)...";
const char* const Close = "Закрыть";
const char* const NotStarted = "Серия не начата";
const char* const PressStart = "Нажмите «Начать серию» и подключайте приборы по одному.";
const char* const ChooseTemplate = "Выберите шаблон и нажмите «Начать серию».";
const char* const PlugIn = "Подключите прибор";
const char* const PlugNext = "Отключите прибор и подключите следующий.";
const char* const NextOne = "Подключите следующий прибор.";
const char* const Stopped = "Серия остановлена";
const char* const StoppedDetail = "Новые приборы не подключаются, пока серия не продолжена.";
const char* const NextNumber = "Следующий номер: %1";
const char* const Working = "Прибор на %1";
const char* const Written = "%1 — записан";
const char* const WrittenNoNumber = "Записан";
const char* const Failed = "%1 — НЕ ЗАПИСАН";
const char* const FailedNoNumber = "НЕ ЗАПИСАН";
const char* const Counter = "Приборов: %1 · записано: %2 · не записано: %3";
const char* const CounterNext = " · следующий номер: %1";
// %2 takes HexDigits, whose leading space belongs to the sentence, or nothing: "нужны цифры 0-9 и
// A-F." for a hexadecimal number, "нужны цифры." for a decimal one.
const char* const BadNumber = "Номер «%1» не годится: нужны цифры%2.";
const char* const HexDigits = " 0-9 и A-F";
const char* const BadTemplate = "Из этого файла нельзя сделать серию.";
const char* const NoEditorFor = "Нет редактора для прибора %1.";
const char* const UsedUnknown = "Номера, выданные раньше, проверены не все: ";
const char* const AbandonQuestion =
    "Прибор ещё записывается. Если закрыть серию сейчас, запись прервётся и прибор "
    "останется с неизвестной конфигурацией.\n\nВсё равно закрыть?";
const char* const CsvTitle = "Сохранить список серии";
const char* const CsvFilter = "Таблица CSV (*.csv)";
const char* const SheetsTitle = "Сохранить листы конфигурации серии";
const char* const PdfFilter = "Документ PDF (*.pdf)";
const char* const NothingToPrint = "В серии ещё нет записанных приборов.";
const char* const SheetSource = "серия, прибор %1 (%2), записан и проверен %3";
// The order must match the cells built in FillRow. Index 6, "Итог", is also used by number there
// for the tooltip and in BuildControls for the stretched column, so a column added before it moves
// both.
const char* const Columns[] = {"№", "Номер", "Порт", "Прибор", "Версии", "GID", "Итог", "Время"};
}  // namespace txt

QString U(const char* text) {
  return QString::fromUtf8(text);
}
QString U(const std::string& text) {
  return QString::fromStdString(text);
}

// The period of the port check in milliseconds: a device plugged in or taken away is noticed about
// a tenth of a second later, as long as the event loop is free.
constexpr int kTickMs = 100;

// Cuts the time to whole milliseconds and shows it in the computer's local time zone. `format` is
// a Qt date pattern such as "HH:mm:ss".
QString LocalTime(std::chrono::system_clock::time_point time, const char* format) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(ms).toString(U(format));
}

// What the file dialog gave, with the suffix the filter names when it has none.
std::string WithSuffix(const QString& chosen, const char* suffix) {
  // Whatever follows the last dot counts as a suffix: "list" becomes "list.csv", while "list.txt"
  // is kept as typed. The result is in the encoding Qt uses for local file names, as the file
  // functions here take std::string paths.
  QString path = chosen;
  if (QFileInfo(path).suffix().isEmpty()) path += "." + U(suffix);
  return QFile::encodeName(path).toStdString();
}

}  // namespace

TfrmSeries::TfrmSeries(IPrompts& prompts, TWindowRecords* records, TPortLister ports,
                       QWidget* owner)
    : QDialog(owner), FPrompts(prompts), FRecords(records), FPorts(std::move(ports)) {
  // An empty lister would throw when the first tick calls it, so the real port enumeration takes
  // its place.
  if (!FPorts) FPorts = [] { return EnumVirtualComPorts(); };
  BuildControls();
  AddHelpKey(*this, [] { return QStringLiteral("series.md"); });
  // Comes after BuildControls because it writes into the labels and buttons made there; with no
  // series yet it puts up the "not started" texts.
  Refresh();
}

TfrmSeries::~TfrmSeries() {
  // The timer is a child object and is deleted by the base class, after FSeries and the other
  // members are gone. Stopped here, it can't tick in between.
  tmrTick->stop();
}

// Makes the controls, lays them out and connects them last, when each sender exists. Start, the
// editor template button and the GID fields begin disabled; UseTemplate, SetEditorTemplate and the
// check box enable them when there is something to work with.
void TfrmSeries::BuildControls() {
  setObjectName("frmSeries");
  setWindowTitle(U(txt::Caption));
  SetDialogFont(*this);
  resize(760, 560);

  auto* grpTemplate = new QGroupBox(U(txt::Template), this);
  grpTemplate->setObjectName("grpTemplate");
  lblTemplate = new QLabel(U(txt::NoTemplate), grpTemplate);
  lblTemplate->setObjectName("lblTemplate");
  lblTemplate->setWordWrap(true);
  btnTemplateFile = new QPushButton(U(txt::TemplateFile), grpTemplate);
  btnTemplateFile->setObjectName("btnTemplateFile");
  btnTemplateEditor = new QPushButton(U(txt::TemplateEditor), grpTemplate);
  btnTemplateEditor->setObjectName("btnTemplateEditor");
  btnTemplateEditor->setEnabled(false);
  lblNumber = new QLabel(grpTemplate);
  lblNumber->setObjectName("lblNumber");
  lblNumber->setWordWrap(true);
  edtNumber = new QLineEdit(grpTemplate);
  edtNumber->setObjectName("edtNumber");
  edtNumber->setMaxLength(15);
  auto* lblPassword = new QLabel(U(txt::Password), grpTemplate);
  edtPassword = new QLineEdit(U(kDefaultPassword), grpTemplate);
  edtPassword->setObjectName("edtPassword");
  edtPassword->setEchoMode(QLineEdit::Password);
  edtPassword->setMaxLength(static_cast<int>(kMaxPasswordLength));
  lblPassword->setBuddy(edtPassword);
  chkGid = new QCheckBox(U(txt::GiveGid), grpTemplate);
  chkGid->setObjectName("chkGid");
  chkGid->setToolTip(U(txt::GiveGidHint));
  chkGid->setEnabled(false);
  edtGid = new QLineEdit(grpTemplate);
  edtGid->setObjectName("edtGid");
  edtGid->setMaxLength(12);
  edtGid->setEnabled(false);
  // The GID field follows the check box through this signal, so unchecking the box in code, as
  // UseTemplate does, disables the field as well.
  connect(chkGid, &QCheckBox::toggled, edtGid, &QLineEdit::setEnabled);
  lblNumber->setBuddy(edtNumber);
  btnStart = new QPushButton(U(txt::Start), grpTemplate);
  btnStart->setObjectName("btnStart");
  btnStart->setEnabled(false);
  // Enter starts, stops or resumes the series from the text fields, since this is the dialog's
  // default button.
  btnStart->setDefault(true);

  auto* templateRow = new QHBoxLayout;
  templateRow->addWidget(lblTemplate, 1);
  templateRow->addWidget(btnTemplateFile);
  templateRow->addWidget(btnTemplateEditor);
  auto* fields = new QFormLayout;
  fields->addRow(lblNumber, edtNumber);
  fields->addRow(lblPassword, edtPassword);
  fields->addRow(chkGid, edtGid);
  auto* fieldsRow = new QHBoxLayout;
  fieldsRow->addLayout(fields, 1);
  fieldsRow->addWidget(btnStart, 0, Qt::AlignBottom);
  auto* templateBox = new QVBoxLayout(grpTemplate);
  templateBox->addLayout(templateRow);
  templateBox->addLayout(fieldsRow);

  // The result, large enough to read from the bench.
  pnlResult = new QWidget(this);
  // The style sheets in ShowResult select the panel by this object name; under another name it
  // would lose its background colour.
  pnlResult->setObjectName("pnlResult");
  pnlResult->setAutoFillBackground(true);
  lblResult = new QLabel(pnlResult);
  lblResult->setObjectName("lblResult");
  lblResult->setAlignment(Qt::AlignCenter);
  QFont big(QStringLiteral("Tahoma"));
  big.setPixelSize(30);
  big.setBold(true);
  lblResult->setFont(big);
  lblResultDetail = new QLabel(pnlResult);
  lblResultDetail->setObjectName("lblResultDetail");
  lblResultDetail->setAlignment(Qt::AlignCenter);
  lblResultDetail->setWordWrap(true);
  QFont detail(QStringLiteral("Tahoma"));
  detail.setPixelSize(14);
  lblResultDetail->setFont(detail);
  auto* resultBox = new QVBoxLayout(pnlResult);
  resultBox->setContentsMargins(12, 10, 12, 10);
  resultBox->addWidget(lblResult);
  resultBox->addWidget(lblResultDetail);
  pnlResult->setMinimumHeight(110);

  lblCounter = new QLabel(this);
  lblCounter->setObjectName("lblCounter");
  tblDevices = new QTableWidget(0, static_cast<int>(std::size(txt::Columns)), this);
  tblDevices->setObjectName("tblDevices");
  QStringList headers;
  for (const char* column : txt::Columns) headers << U(column);
  tblDevices->setHorizontalHeaderLabels(headers);
  tblDevices->verticalHeader()->hide();
  tblDevices->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tblDevices->setSelectionBehavior(QAbstractItemView::SelectRows);
  tblDevices->horizontalHeader()->setStretchLastSection(false);
  tblDevices->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The outcome holds the longest texts, so it takes the spare width while the other columns fit
  // their contents. This must follow the call above, which sets the mode of every column.
  tblDevices->horizontalHeader()->setSectionResizeMode(6, QHeaderView::Stretch);

  btnCsv = new QPushButton(U(txt::Csv), this);
  btnCsv->setObjectName("btnCsv");
  btnSheets = new QPushButton(U(txt::Sheets), this);
  btnSheets->setObjectName("btnSheets");
  btnClose = new QPushButton(U(txt::Close), this);
  btnClose->setObjectName("btnClose");
  // A push button in a dialog becomes the default one when it gets the focus. Switched off here,
  // so that Enter doesn't turn into closing the window.
  btnClose->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnCsv);
  buttons->addWidget(btnSheets);
  buttons->addStretch(1);
  buttons->addWidget(btnClose);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grpTemplate);
  layout->addWidget(pnlResult);
  layout->addWidget(lblCounter);
  layout->addWidget(tblDevices, 1);
  layout->addLayout(buttons);

  tmrTick = new QTimer(this);
  tmrTick->setInterval(kTickMs);

  connect(btnTemplateFile, &QPushButton::clicked, this, &TfrmSeries::btnTemplateFileClick);
  // The lambda reads FEditorTemplate at the click, so it takes the text last given to
  // SetEditorTemplate.
  connect(btnTemplateEditor, &QPushButton::clicked, this,
          [this] { UseTemplate(FEditorTemplate, U(txt::TemplateEditorSource)); });
  connect(btnStart, &QPushButton::clicked, this, &TfrmSeries::btnStartClick);
  connect(btnCsv, &QPushButton::clicked, this, &TfrmSeries::btnCsvClick);
  connect(btnSheets, &QPushButton::clicked, this, &TfrmSeries::btnSheetsClick);
  connect(btnClose, &QPushButton::clicked, this, &TfrmSeries::close);
  connect(tmrTick, &QTimer::timeout, this, &TfrmSeries::tmrTickTimer);
}

// Takes the configuration now in the editor; an empty text means there is none and disables its
// button. It becomes the template at once only if none has been taken yet, so a template opened
// from a file isn't replaced behind the technician's back.
void TfrmSeries::SetEditorTemplate(const std::string& text) {
  FEditorTemplate = text;
  btnTemplateEditor->setEnabled(!text.empty() && !FSeries);
  if (FTemplate.empty() && !text.empty()) UseTemplate(text, U(txt::TemplateEditorSource));
}

// Checks the text in three steps: the versions it names, a model that serves them, and a trial
// load and conversion. The members are set only after all three, so a refused text leaves the
// earlier template in use. Returns false without a message once a series exists, because its plan
// was made from the old template.
bool TfrmSeries::UseTemplate(const std::string& text, const QString& source) {
  if (FSeries) return false;
  std::string why;
  // Both versions are needed: they choose the model here and go into the plan. `why` may stay
  // empty, and then the message ends after the general text.
  const TVersions versions = ReadFileVersions(text, &why);
  if (versions.Hw.empty() || versions.Sw.empty()) {
    FPrompts.Error({}, U(txt::BadTemplate) + "\n" + U(kBadFileText) +
                           (why.empty() ? QString() : "\n" + U(why)));
    return false;
  }
  std::unique_ptr<IKXConfig> model = ModelForVersions(versions.Hw, versions.Sw);
  if (!model) {
    FPrompts.Error({}, U(txt::NoEditorFor).arg(U(SeriesDeviceName(versions))));
    return false;
  }
  // Refused here rather than at the first device: what the editor would not
  // write (a field left unchosen, a text too long for its place).
  try {
    if (!model->FromJson(text)) {
      const std::string error = model->JsonError();
      FPrompts.Error({}, U(txt::BadTemplate) + "\n" + U(kLoadErrorText) +
                             (error.empty() ? QString() : "\n" + U(error)));
      return false;
    }
    // The image is thrown away; the call is made for the exception it raises when a value can't be
    // converted.
    model->ToDevice();
  } catch (const std::exception& e) {
    FPrompts.Error({}, U(txt::BadTemplate) + "\n" + U(e.what()));
    return false;
  }
  FTemplate = text;
  FVersions = versions;
  // Empty when the configuration has no number field; the number checks and the number field of
  // the window then drop out.
  FNumber = SeriesNumberOf(text);
  // The numbers given before, here and in the team's register.
  FUsed = FRecords != nullptr ? FRecords->ObjectsWritten(FUsedProblem) : std::set<std::string>();
  if (FNumber) {
    lblNumber->setText(U(FNumber->Hex ? txt::NumberHex : txt::NumberOf).arg(U(FNumber->Key)));
    // The template's own number first, unless it was given before.
    const std::string own = SeriesShownValue(text, *FNumber);
    // A template with a blank number starts from "1" instead. What is put here is only a proposal,
    // which the technician may overwrite before the start.
    edtNumber->setText(
        U(UnusedSeriesNumber(own.empty() ? std::string(1, '1') : own, *FNumber, FUsed)));
  } else {
    lblNumber->setText(U(txt::NoNumber));
    edtNumber->clear();
  }
  edtNumber->setEnabled(FNumber.has_value());
  const bool gids = KeepsGid(versions.Hw);
  chkGid->setEnabled(gids);
  chkGid->setToolTip(U(gids ? txt::GiveGidHint : txt::NoGid));
  // A tick left from an earlier template would make btnStartClick demand a GID for a model that
  // doesn't keep one.
  if (!gids) chkGid->setChecked(false);
  lblTemplate->setText(source + " — " + U(SeriesDeviceName(versions)));
  btnStart->setEnabled(true);
  Refresh();
  return true;
}

void TfrmSeries::btnTemplateFileClick() {
  const QString chosen =
      FPrompts.OpenFileName(U(txt::OpenTemplate), U(txt::CfgFilter), "cfg", FFolder);
  if (chosen.isEmpty()) return;
  // The folder is remembered before the file is read, so the next dialog opens there even if this
  // file is refused.
  Chosen(chosen);
  std::string text, error;
  if (!ReadWholeFile(QFile::encodeName(chosen).toStdString(), text, error)) {
    FPrompts.Error({}, U(error));
    return;
  }
  UseTemplate(text, QFileInfo(chosen).fileName());
}

// The button has two lives. Before the first start it checks the fields in turn, and the first bad
// one ends the click with a message and nothing begun. Once FSeries exists it switches between
// stop and resume, and the plan is not built again.
void TfrmSeries::btnStartClick() {
  if (FSeries) {
    // Stop and resume; a device under way is finished either way.
    if (FSeries->Running()) {
      FSeries->Stop();
    } else {
      // Spaces are dropped and letters raised before the comparison, so " 00a1 " counts as "00A1"
      // and isn't taken for a different number.
      const std::string number = edtNumber->text().trimmed().toUpper().toStdString();
      // SetNext is called only when the technician has changed the number. If it is refused, the
      // series stays stopped and the typed text stays in the field for correction.
      if (FNumber && number != FSeries->NextNumber() && !FSeries->SetNext(number)) {
        FPrompts.Error(
            {}, U(txt::BadNumber).arg(U(number)).arg(FNumber->Hex ? U(txt::HexDigits) : QString()));
        return;
      }
      FSeries->Resume();
    }
    Refresh();
    return;
  }
  if (FTemplate.empty()) return;
  TSeriesPlan plan;
  plan.Template = FTemplate;
  plan.Versions = FVersions;
  plan.Number = FNumber;
  // Without a number field plan.First stays empty and whatever stands in the disabled edit is
  // ignored.
  if (FNumber) {
    plan.First = edtNumber->text().trimmed().toUpper().toStdString();
    if (!IsSeriesNumber(plan.First, *FNumber)) {
      FPrompts.Error(
          {},
          U(txt::BadNumber).arg(U(plan.First)).arg(FNumber->Hex ? U(txt::HexDigits) : QString()));
      return;
    }
  }
  std::string problem;
  // Fills plan.Password in the form the device takes, or explains in `problem` why the text can't
  // be used.
  if (!DevicePassword(edtPassword->text().toStdString(), plan.Password, problem)) {
    FPrompts.Error({}, U(problem));
    return;
  }
  // With the box unchecked plan.FirstGid stays empty, and Refresh reads that as "no GIDs are given
  // out" and leaves the next GID off the counter.
  if (chkGid->isChecked()) {
    plan.FirstGid = edtGid->text().trimmed().toUpper().toStdString();
    if (!IsSeriesGid(plan.FirstGid)) {
      FPrompts.Error({}, U(txt::BadGid).arg(U(plan.FirstGid)));
      return;
    }
    // The GIDs devices have already, here and in the team's register.
    QString gidProblem;
    FGids = FRecords != nullptr ? FRecords->GidsKnown(gidProblem) : std::set<std::string>();
    // There is room for one problem under the counter, so the one from the number check is kept if
    // both went wrong.
    if (FUsedProblem.isEmpty()) FUsedProblem = gidProblem;
  }
  // The recorder and the log have to be set before the first tick, which may already begin work on
  // a device. `plan` is moved from and must not be used after this.
  FSeries = std::make_unique<TSeries>(std::move(plan), FUsed, FGids);
  FSeries->SetRecorder(FRecords);
  FSeries->SetExchangeLog(FLog);
  // The plan holds its own values from here on, so the fields it was made from are locked: a
  // change in them would show something the series doesn't use.
  btnTemplateFile->setEnabled(false);
  btnTemplateEditor->setEnabled(false);
  edtPassword->setEnabled(false);
  chkGid->setEnabled(false);
  edtGid->setEnabled(false);
  tmrTick->start();
  // Drawn before the first tick, since that tick redraws only if it reports a change. The direct
  // call after it checks the ports at once instead of one timer period later.
  Refresh();
  tmrTickTimer();
}

void TfrmSeries::tmrTickTimer() {
  if (!FSeries) return;
  // Lists the ports anew each time and lets the series do its next piece of work. Refresh rebuilds
  // the whole table, so it runs only when Tick says something changed and not ten times a second.
  if (FSeries->Tick(FPorts())) Refresh();
}

// Paints the panel for one of four tones, with a short line for the bench and a smaller one below
// it.
void TfrmSeries::ShowResult(TTone tone, const QString& big, const QString& detail) {
  // Indexed by the value of TTone, so the rows must stay in the enum's order: grey for quiet,
  // amber for work under way, green for good, red for bad. A new tone needs a row here, or the
  // index runs past the end.
  static const char* const kStyles[] = {
      "#pnlResult { background-color: #eceff1; } QLabel { color: #37474f; }",
      "#pnlResult { background-color: #ffe082; } QLabel { color: #4e3b00; }",
      "#pnlResult { background-color: #2e7d32; } QLabel { color: white; }",
      "#pnlResult { background-color: #c62828; } QLabel { color: white; }",
  };
  pnlResult->setStyleSheet(U(kStyles[static_cast<int>(tone)]));
  lblResult->setText(big);
  lblResultDetail->setText(detail);
}

void TfrmSeries::FillRow(int row, const TSeriesDevice& device) {
  // Until the device has reported its versions, its name and version cells stay blank.
  const bool known = !device.Versions.Hw.empty();
  const QString outcome = device.State == TSeriesDevice::TState::Working ? U(device.Message) + "..."
                                                                         : U(device.Message);
  const QString cells[] = {
      QString::number(device.Index),
      device.Number.empty() ? U("—") : U(device.Number),
      U(device.Port),
      known ? U(EditorName(ChooseEditor(device.Versions.Hw, device.Versions.Sw).Kind)) : QString(),
      known ? U(device.Versions.Hw) + " / " + U(device.Versions.Sw) : QString(),
      U(device.Gid),
      outcome,
      LocalTime(device.Time, "HH:mm:ss"),
  };
  // Green for written, red for failed, and yellow for a device still being worked on.
  const QColor tint = device.State == TSeriesDevice::TState::Written  ? QColor(0xdf, 0xf2, 0xdf)
                      : device.State == TSeriesDevice::TState::Failed ? QColor(0xf8, 0xd7, 0xd7)
                                                                      : QColor(0xff, 0xf3, 0xc4);
  for (int column = 0; column < static_cast<int>(std::size(cells)); ++column) {
    auto* item = new QTableWidgetItem(cells[column]);
    item->setBackground(tint);
    if (column == 6) item->setToolTip(cells[column]);
    // The table owns the item and deletes the one it replaces, so filling the same row again on
    // each refresh doesn't leak.
    tblDevices->setItem(row, column, item);
  }
}

// Brings the controls in line with the series, or with the template when there is no series. The
// result panel comes last, and each branch for it returns as soon as it is set.
void TfrmSeries::Refresh() {
  if (!FSeries) {
    ShowResult(TTone::Quiet, U(txt::NotStarted),
               U(FTemplate.empty() ? txt::ChooseTemplate : txt::PressStart));
    lblCounter->setText(FUsedProblem.isEmpty() ? QString() : U(txt::UsedUnknown) + FUsedProblem);
    btnCsv->setEnabled(false);
    btnSheets->setEnabled(false);
    return;
  }
  const TSeries& series = *FSeries;
  const std::vector<TSeriesDevice>& devices = series.Devices();
  // The rows must exist before FillRow, because an item set outside the table's range isn't
  // stored.
  tblDevices->setRowCount(static_cast<int>(devices.size()));
  for (std::size_t i = 0; i < devices.size(); ++i) FillRow(static_cast<int>(i), devices[i]);
  if (!devices.empty()) tblDevices->scrollToBottom();

  const QString next = U(series.NextNumber());
  QString counter =
      U(txt::Counter).arg(devices.size()).arg(series.WrittenCount()).arg(series.FailedCount());
  // The counter grows by the parts that apply. With a number and three devices, one of them
  // failed, it reads "Приборов: 3 · записано: 2 · не записано: 1 · следующий номер: ..."; the GID
  // part and the register problem follow if there are any.
  if (FNumber) counter += U(txt::CounterNext).arg(next);
  if (!series.Plan().FirstGid.empty()) counter += U(txt::CounterGid).arg(U(series.NextGid()));
  if (!FUsedProblem.isEmpty()) counter += "\n" + U(txt::UsedUnknown) + FUsedProblem;
  lblCounter->setText(counter);
  btnStart->setText(U(series.Running() ? txt::Stop : txt::Resume));
  // The number may be changed only while the series is stopped; btnStartClick hands the change
  // over on resume.
  edtNumber->setEnabled(FNumber.has_value() && !series.Running());
  // A number being typed isn't overwritten. Disabling the field above takes the focus from it, so
  // while the series runs it always shows the next number.
  if (FNumber && !edtNumber->hasFocus()) edtNumber->setText(next);
  btnCsv->setEnabled(!devices.empty());
  btnSheets->setEnabled(series.WrittenCount() > 0);

  // Null when there is no device to show; the panel then asks for one or says that the series is
  // stopped.
  const TSeriesDevice* last = series.Current();
  if (last == nullptr) {
    if (series.Running())
      ShowResult(TTone::Quiet, U(txt::PlugIn), FNumber ? U(txt::NextNumber).arg(next) : QString());
    else
      ShowResult(TTone::Quiet, U(txt::Stopped), U(txt::StoppedDetail));
    return;
  }
  const QString number = U(last->Number);
  switch (last->State) {
    case TSeriesDevice::TState::Working:
      ShowResult(TTone::Working, U(txt::Working).arg(U(last->Port)), U(last->Message) + "...");
      return;
    case TSeriesDevice::TState::Written:
    // Both outcomes share the wording below and differ in tone and headline: "0042 — записан" in
    // green or "0042 — НЕ ЗАПИСАН" in red, or just the outcome when the device has no number.
    case TSeriesDevice::TState::Failed: {
      const bool written = last->State == TSeriesDevice::TState::Written;
      // Once the device is taken away, the next one is asked for.
      const bool plugged = series.Finished().contains(last->Port);
      QString detail = U(last->Message);
      // A stopped series comes first in the choice: asking for the next device would be wrong
      // while none is accepted.
      detail += "\n" + U(!series.Running() ? txt::StoppedDetail
                         : plugged         ? txt::PlugNext
                                           : txt::NextOne);
      const QString big =
          written ? (number.isEmpty() ? U(txt::WrittenNoNumber) : U(txt::Written).arg(number))
                  : (number.isEmpty() ? U(txt::FailedNoNumber) : U(txt::Failed).arg(number));
      ShowResult(written ? TTone::Good : TTone::Bad, big, detail);
      return;
    }
  }
}

// Saves the list as it stands, failed devices and one still under way included, through the same
// journal entries and text as a journal.
void TfrmSeries::btnCsvClick() {
  if (!FSeries) return;
  const QString chosen =
      FPrompts.SaveFileName(U(txt::CsvTitle), U(txt::CsvFilter), "csv", StartWith("csv"));
  if (chosen.isEmpty()) return;
  Chosen(chosen);
  std::vector<TJournalEntry> entries;
  for (const TSeriesDevice& device : FSeries->Devices()) entries.push_back(JournalEntryOf(device));
  std::string error;
  if (!WriteFileAtomically(WithSuffix(chosen, "csv"), JournalText(entries), error))
    FPrompts.Error({}, U(error));
}

// Prints one sheet for each written device into a single PDF. The sheets are made before a file
// name is asked for, so the dialog doesn't open when there is nothing to print.
void TfrmSeries::btnSheetsClick() {
  if (!FSeries) return;
  std::vector<std::string> sheets;
  try {
    for (const TSeriesDevice& device : FSeries->Devices()) {
      if (device.State != TSeriesDevice::TState::Written) continue;
      // Each sheet is made from the configuration kept with its device, not from the template,
      // with a model for that device's own versions. A device whose configuration doesn't load
      // gets no sheet.
      std::unique_ptr<IKXConfig> model = ModelForVersions(device.Versions.Hw, device.Versions.Sw);
      if (!model || !model->FromJson(device.Config)) continue;
      const QString source = U(txt::SheetSource)
                                 .arg(device.Index)
                                 .arg(U(device.Port))
                                 .arg(LocalTime(device.Time, "dd.MM.yyyy HH:mm"));
      const std::string html = SheetHtml(*model, device.Versions, device.Gid, source.toStdString());
      if (!html.empty()) sheets.push_back(html);
    }
  } catch (const std::exception& e) {
    FPrompts.Error({}, U(e.what()));
    return;
  }
  if (sheets.empty()) {
    FPrompts.Information({}, U(txt::NothingToPrint));
    return;
  }
  const QString chosen =
      FPrompts.SaveFileName(U(txt::SheetsTitle), U(txt::PdfFilter), "pdf", StartWith("pdf"));
  if (chosen.isEmpty()) return;
  Chosen(chosen);
  std::string error;
  if (!WriteFileAtomically(WithSuffix(chosen, "pdf"), PdfOfSheets(sheets), error))
    FPrompts.Error({}, U(error));
}

// One folder serves templates, lists and sheets, so each dialog opens where the last file was
// chosen.
void TfrmSeries::Chosen(const QString& file) {
  FFolder = QFileInfo(file).absolutePath();
}

QString TfrmSeries::StartWith(const QString& suffix) const {
  // "серия_2026-12-14.csv": the series of a day, found again by its date.
  const QString name =
      U("серия_") + QDateTime::currentDateTime().toString("yyyy-MM-dd") + "." + suffix;
  // With no folder chosen yet the bare name is passed, and the dialog settles where it opens.
  return FFolder.isEmpty() ? name : QDir(FFolder).filePath(name);
}

// Answers whether the window may go. Without a series, or with no device under way, it agrees
// without a question. After a yes the write is abandoned before Refresh, so that the table shows
// how the device ended.
bool TfrmSeries::MayClose() {
  if (!FSeries || !FSeries->Busy()) return true;
  if (!FPrompts.Confirm(U(txt::Caption), U(txt::AbandonQuestion))) return false;
  FSeries->Abandon();
  Refresh();
  return true;
}

void TfrmSeries::closeEvent(QCloseEvent* event) {
  if (!MayClose()) {
    event->ignore();
    return;
  }
  // Stopped before the base class is called: that goes on to reject() while the dialog is visible,
  // and a tick in between could start on another device.
  tmrTick->stop();
  QDialog::closeEvent(event);
}

// Esc reaches a dialog here without a close event, so the question and the stopping of the timer
// are needed in this method too.
void TfrmSeries::reject() {
  // Esc asks as the close button does.
  if (!MayClose()) return;
  tmrTick->stop();
  QDialog::reject();
}
