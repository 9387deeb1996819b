#include "ui/register_dialog.h"

#include <QColor>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cctype>
#include <exception>
#include <iterator>
#include <optional>

#include "ui/dialog_parts.h"
#include "ui/help_window.h"

namespace {

QString U(const char* text) {
  return QString::fromUtf8(text);
}
QString U(const std::string& text) {
  return QString::fromStdString(text);
}

const char* const kModels[] = {"KX-21", "KX-22", "KX-41", "KX-81"};
const char* const kColumns[] = {"Время",  "Операция", "Исход",  "Прибор",
                                "Объект", "GID",      "Техник", "Подробности"};

}  // namespace

QString RecordOperationText(const std::string& operation) {
  if (operation == "read") return U("Чтение конфигурации");
  if (operation == "write") return U("Запись конфигурации");
  if (operation == "flash") return U("Запись прошивки");
  if (operation == "password") return U("Смена пароля");
  if (operation == "gid") return U("Запись GID");
  return U(operation);
}

QString RecordOutcomeText(const std::string& outcome) {
  if (outcome == "ok") return U("успешно");
  if (outcome == "refused") return U("отказ прибора");
  if (outcome == "no-answer") return U("нет ответа");
  if (outcome == "lost") return U("связь потеряна");
  return U(outcome);
}

QString RecordLocalTime(const std::string& time) {
  const QDateTime utc = QDateTime::fromString(U(time), Qt::ISODate);
  if (!utc.isValid()) return U(time);
  return utc.toLocalTime().toString("dd.MM.yyyy HH:mm:ss");
}

TfrmRegister::TfrmRegister(IRegister& source, const std::string& gid, const std::string& object,
                           QWidget* owner)
    : QDialog(owner), FSource(source) {
  setObjectName("frmRegister");
  setWindowTitle(U("Реестр"));
  SetDialogFont(*this);
  AddHelpKey(*this, [] { return QStringLiteral("register.md"); });

  edtObject = new QLineEdit(U(object), this);
  edtObject->setObjectName("edtObject");
  // A device with a GID is found by it; its object number may have changed.
  if (!gid.empty()) edtObject->clear();
  edtGid = new QLineEdit(U(gid), this);
  edtGid->setObjectName("edtGid");
  edtGid->setPlaceholderText(U("12 цифр HEX"));
  cbxModel = new QComboBox(this);
  cbxModel->setObjectName("cbxModel");
  cbxModel->addItem(U("Все модели"));
  for (const char* model : kModels) cbxModel->addItem(U(model));
  edtSince = new QLineEdit(this);
  edtSince->setObjectName("edtSince");
  edtSince->setPlaceholderText(U("ГГГГ-ММ-ДД"));
  btnAll = new QPushButton(U("Все записи"), this);
  btnAll->setObjectName("btnAll");

  auto* filter = new QHBoxLayout;
  const std::pair<const char*, QWidget*> fields[] = {
      {"Объект:", edtObject}, {"GID:", edtGid}, {"Модель:", cbxModel}, {"С даты:", edtSince}};
  for (const auto& [caption, field] : fields) {
    auto* label = new QLabel(U(caption), this);
    label->setBuddy(field);
    filter->addWidget(label);
    filter->addWidget(field);
  }
  filter->addWidget(btnAll);

  tblRecords = new QTableWidget(0, static_cast<int>(std::size(kColumns)), this);
  tblRecords->setObjectName("tblRecords");
  QStringList headers;
  for (const char* column : kColumns) headers << U(column);
  tblRecords->setHorizontalHeaderLabels(headers);
  tblRecords->setSelectionBehavior(QAbstractItemView::SelectRows);
  tblRecords->setSelectionMode(QAbstractItemView::SingleSelection);
  tblRecords->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tblRecords->verticalHeader()->hide();
  tblRecords->horizontalHeader()->setStretchLastSection(true);
  tblRecords->setMinimumSize(900, 300);

  lblCount = new QLabel(this);
  lblCount->setObjectName("lblCount");
  lblCount->setWordWrap(true);

  btnOpen = new QPushButton(U("Открыть в редакторе"), this);
  btnOpen->setObjectName("btnOpen");
  btnCompare = new QPushButton(U("Сравнить с редактором"), this);
  btnCompare->setObjectName("btnCompare");
  btnWrite = new QPushButton(U("Записать в прибор"), this);
  btnWrite->setObjectName("btnWrite");
  btnSettings = new QPushButton(U("Настройки…"), this);
  btnSettings->setObjectName("btnSettings");
  btnClose = new QPushButton(U("Закрыть"), this);
  btnClose->setObjectName("btnClose");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnOpen);
  buttons->addWidget(btnCompare);
  buttons->addWidget(btnWrite);
  buttons->addStretch();
  buttons->addWidget(btnSettings);
  buttons->addWidget(btnClose);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filter);
  layout->addWidget(tblRecords);
  layout->addWidget(lblCount);
  layout->addLayout(buttons);

  for (QLineEdit* edit : {edtObject, edtGid, edtSince})
    connect(edit, &QLineEdit::editingFinished, this, &TfrmRegister::Refresh);
  connect(cbxModel, &QComboBox::currentIndexChanged, this, &TfrmRegister::Refresh);
  connect(btnAll, &QPushButton::clicked, this, [this] {
    for (QLineEdit* edit : {edtObject, edtGid, edtSince}) edit->clear();
    cbxModel->setCurrentIndex(0);
    Refresh();
  });
  connect(tblRecords, &QTableWidget::itemSelectionChanged, this, &TfrmRegister::SelectionChanged);
  connect(tblRecords, &QTableWidget::cellDoubleClicked, this, [this] {
    if (btnOpen->isEnabled()) Choose(TAction::Open);
  });
  connect(btnOpen, &QPushButton::clicked, this, [this] { Choose(TAction::Open); });
  connect(btnCompare, &QPushButton::clicked, this, [this] { Choose(TAction::Compare); });
  connect(btnWrite, &QPushButton::clicked, this, [this] { Choose(TAction::Write); });
  connect(btnSettings, &QPushButton::clicked, this, [this] { Choose(TAction::Settings); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  btnClose->setDefault(true);
  Refresh();
}

void TfrmRegister::Refresh() {
  TRegisterFilter filter;
  auto text = [](const QLineEdit* edit) -> std::optional<std::string> {
    const QString value = edit->text().trimmed();
    if (value.isEmpty()) return std::nullopt;
    return value.toStdString();
  };
  filter.Object = text(edtObject);
  filter.Gid = text(edtGid);
  if (filter.Gid) {
    std::string upper = *filter.Gid;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    filter.Gid = upper;
  }
  if (cbxModel->currentIndex() > 0) filter.Model = cbxModel->currentText().toStdString();
  filter.Since = text(edtSince);
  try {
    FRecords = FSource.List(filter);
    lblCount->setText(U("Записей: ") + QString::number(FRecords.size()));
  } catch (const std::exception& e) {
    FRecords.clear();
    lblCount->setText(U(e.what()));
  }
  tblRecords->setRowCount(static_cast<int>(FRecords.size()));
  for (int row = 0; row < static_cast<int>(FRecords.size()); ++row) {
    const TRegisterRecord& r = FRecords[static_cast<std::size_t>(row)];
    const QString cells[] = {RecordLocalTime(r.Time),
                             RecordOperationText(r.Operation),
                             RecordOutcomeText(r.Outcome),
                             U(r.Model + " " + r.Hw + " / " + r.Sw),
                             U(r.Object),
                             U(r.Gid),
                             U(r.Technician),
                             U(r.Detail)};
    for (int column = 0; column < static_cast<int>(std::size(cells)); ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      // What did not go through stands out in the list.
      if (r.Outcome != "ok") item->setForeground(QColor(0xa0, 0x10, 0x10));
      tblRecords->setItem(row, column, item);
    }
  }
  tblRecords->resizeColumnsToContents();
  if (!FRecords.empty()) tblRecords->selectRow(0);
  SelectionChanged();
}

const TRegisterRecord* TfrmRegister::Selected() const {
  const QList<QTableWidgetItem*> items = tblRecords->selectedItems();
  if (items.isEmpty()) return nullptr;
  const int row = items.front()->row();
  if (row < 0 || row >= static_cast<int>(FRecords.size())) return nullptr;
  return &FRecords[static_cast<std::size_t>(row)];
}

void TfrmRegister::SelectionChanged() {
  const TRegisterRecord* record = Selected();
  const bool config = record != nullptr && !record->Config.empty();
  for (QPushButton* button : {btnOpen, btnCompare, btnWrite}) button->setEnabled(config);
}

void TfrmRegister::Choose(TAction action) {
  FAction = action;
  accept();
}

TfrmRegisterSettings::TfrmRegisterSettings(const QString& technician, const QString& shared,
                                           QWidget* owner)
    : QDialog(owner) {
  setObjectName("frmRegisterSettings");
  setWindowTitle(U("Настройки реестра"));
  SetDialogFont(*this);
  edtTechnician = new QLineEdit(technician, this);
  edtTechnician->setObjectName("edtTechnician");
  edtTechnician->setPlaceholderText(U("по умолчанию - пользователь системы"));
  edtShared = new QLineEdit(shared, this);
  edtShared->setObjectName("edtShared");
  edtShared->setPlaceholderText(U("postgresql://пользователь:пароль@сервер/реестр"));
  edtShared->setMinimumWidth(360);
  lblProblem = new QLabel(this);
  lblProblem->setObjectName("lblProblem");
  lblProblem->setWordWrap(true);
  auto* note = new QLabel(
      U("Записи всегда сохраняются на этом компьютере; общий реестр команды получает их, "
        "как только доступен."),
      this);
  note->setWordWrap(true);
  const TOkCancel okCancel = AddOkCancel(*this);
  btnOk = okCancel.Ok;
  btnCancel = okCancel.Cancel;
  btnOk->setDefault(true);

  auto* form = new QFormLayout;
  form->addRow(U("Техник:"), edtTechnician);
  form->addRow(U("Общий реестр:"), edtShared);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addWidget(lblProblem);
  layout->addLayout(okCancel.Row);
  connect(edtShared, &QLineEdit::textChanged, this, &TfrmRegisterSettings::Check);
  Check();
}

void TfrmRegisterSettings::Check() {
  const std::string shared = edtShared->text().trimmed().toStdString();
  const bool fits = shared.empty() || IsSharedRegisterUrl(shared);
  lblProblem->setText(fits ? QString()
                           : U("Адрес общего реестра начинается с postgresql:// (или пуст)."));
  btnOk->setEnabled(fits);
}
