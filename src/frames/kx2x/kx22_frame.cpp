/*
 * Adds the KX-22 controls to the shared KX-2x frame: extra boxes, an internet option with an
 * object number, and a page of stored keys. Key notifications go to the model first, which says
 * whether the key is known, which lines are empty, or that there is nothing to do; the frame then
 * selects, asks or informs. Changes to the keys are made in the model and the table is redrawn
 * from it.
 */
#include "frames/kx2x/kx22_frame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "editors/kx2x/kx2x_captions.h"
#include "ui/event_code_list.h"
#include "ui/fields.h"
#include "ui/prompts.h"
#include "ui/select_dialog.h"

namespace {

using namespace kx2x_text;

const char* const kKeyDelete = "Удалить";
const char* const kNewKeyCaption = "Новый ключ";
const char* const kKeysFull = "Память ключей заполнена!";
const char* const kSaveKey = "Сохранить ключ ";
const char* const kSaveKeyEnd = " ?";

}  // namespace

TfrmKX22::TfrmKX22(QWidget* owner, IPrompts& prompts) : TfrmKX2x(owner, prompts) {
  setObjectName(QStringLiteral("frmKX22"));
  TKX22Data& d = FModel.Data();
  // The KX-22's lists never change and no line closes a zone type.
  BuildParams(d, d.ZoneType, d.ZoneLine);
  chbOutstate = FieldCheck(grpCommon, "chbOutstate", d.Outstate);
  chbTamper = FieldCheck(grpCommon, "chbTamper", d.Tamper);
  // The tones box reruns the GPRS rule, as the GPRS and beep boxes of the shared frame do.
  chkTones = FieldCheck(grpCommon, "chkTones", d.Tones, [this] { chbGPRSClick(); });
  chbSquawk = FieldCheck(grpCommon, "chbSquawk", d.Squawk);
  AddToCommon({chbOutstate, chbTamper, chkTones, chbSquawk});
  chkPublicTCP = FieldCheck(grpGPRS, "chkPublicTCP", d.PublicTcp);
  const TFieldWidgets<QLineEdit> objectId = FieldEdit(grpGPRS, "edtObjectId", d.ObjectId);
  lblObjectId = objectId.Label;
  edtObjectId = objectId.Control;
  {
    QGridLayout* grid = GprsGrid();
    // Taken before either control is added, so that both land in one new row below the servers.
    const int row = grid->rowCount();
    grid->addWidget(chkPublicTCP, row, 0, 1, 2);
    PlaceField(grid, row, 3, objectId);
  }
  // From here on chbGPRSClick opens and closes these too; whether they are visible is settled
  // separately, in InitControls.
  AddGprsControls({chkPublicTCP, lblObjectId, edtObjectId});

  // "Ключи", between the parameters and the codes
  QVBoxLayout* keys = MakePage(tabKeys, "tabKeys");
  lstKeys = Named(new QTableWidget(tabKeys), "lstKeys");
  lstKeys->horizontalHeader()->hide();
  lstKeys->horizontalHeader()->setStretchLastSection(true);
  lstKeys->setSelectionMode(QAbstractItemView::SingleSelection);
  lstKeys->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstKeys->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstKeys->installEventFilter(this);
  Binder().Lines(lstKeys, d.Keys);
  btnKeyDelete = Named(new QPushButton(Tr(kKeyDelete), tabKeys), "btnKeyDelete");
  connect(btnKeyDelete, &QPushButton::clicked, this, &TfrmKX22::btnKeyDeleteClick);
  {
    auto* row = new QHBoxLayout;
    row->addWidget(lstKeys, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnKeyDelete);
    buttons->addStretch();
    row->addLayout(buttons);
    keys->addLayout(row);
  }
  // BuildCodes appends its page at the end, so this call has to come before it to keep the tab
  // order.
  pgcMain->addTab(tabKeys, Tr(kPageKeys));
  BuildCodes(d.Codes);

  ShowModel();
  // Comes last because the GPRS rule reaches only the controls registered by then.
  chbGPRSClick();
}

void TfrmKX22::InitControls(int /*variant*/) {
  const bool extras = FModel.GprsExtrasShown();
  for (QWidget* w : std::initializer_list<QWidget*>{chkPublicTCP, lblObjectId, edtObjectId})
    w->setVisible(extras);
  chbGPRSClick();
}

void TfrmKX22::TakePendingEdit() {
  vtr1->TakePendingEdit();
}

void TfrmKX22::KeyEvent(const std::string& key) {
  const auto offer = TKX22Config::OfferKey(key, FModel.Data().Keys);
  // Without an offer neither the list nor the model changes.
  if (!offer) return;
  if (offer->KnownSlot >= 0) {
    lstKeys->selectRow(offer->KnownSlot);
    return;
  }
  if (offer->Empty.empty()) {
    Prompts().Information(Tr(kNewKeyCaption), Tr(kKeysFull));
    return;
  }
  TfrmSelect dialog(this);
  dialog.lblSelect->setText(Tr(kSaveKey) + QString::fromStdString(offer->Key) + Tr(kSaveKeyEnd));
  // Slots count from 0 but are shown from 1: slot 4 is listed as "5", and the chosen text "5"
  // becomes 4 again below.
  for (const int slot : offer->Empty) dialog.cbxSelect->addItem(QString::number(slot + 1));
  dialog.cbxSelect->setCurrentIndex(0);
  // Leaving the dialog without accepting keeps the model as it was.
  if (Prompts().Exec(dialog) != QDialog::Accepted) return;
  const int chosen = dialog.cbxSelect->currentText().toInt() - 1;
  FModel.TakeKey(chosen, offer->Key);
  Binder().ShowControl(lstKeys);
}

void TfrmKX22::btnKeyDeleteClick() {
  const QList<QTableWidgetItem*> selected = lstKeys->selectedItems();
  if (selected.isEmpty()) return;
  // The table selects whole rows, one at a time, so the first item's row is the row to delete.
  FModel.DeleteKey(selected.front()->row());
  Binder().ShowControl(lstKeys);
}

bool TfrmKX22::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lstKeys && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    btnKeyDeleteClick();
    // Returning true ends the key press here, so the table does not handle Delete as well.
    return true;
  }
  return TfrmKX2x::eventFilter(watched, event);
}
