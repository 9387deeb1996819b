// The binding-table test every frame runs: each editable control of the frame
// is in its table, and each entry moves values both ways.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>
#include <QTableWidget>
#include <set>
#include <string>

#include "editors/cp1251.h"
#include "ui/binding.h"
#include "ui/event_code_list.h"

namespace binding_check {

inline std::string Name(const QWidget* w) {
  return w->objectName().toStdString();
}

// Controls a technician can change: edits (not the inner edit of a spin or
// combo box), check boxes and radio buttons, spin boxes, lists, event-code
// lists.
inline bool IsEditable(const QWidget* w) {
  if (qobject_cast<const TEventCodeList*>(w) != nullptr) return true;
  if (auto* edit = qobject_cast<const QLineEdit*>(w))
    return !qobject_cast<const QAbstractSpinBox*>(edit->parentWidget()) &&
           !qobject_cast<const QComboBox*>(edit->parentWidget());
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->isCheckable();
  return qobject_cast<const QAbstractSpinBox*>(w) != nullptr ||
         qobject_cast<const QComboBox*>(w) != nullptr;
}

// `unbound`: object names of editable controls that deliberately have no
// model field (none so far).
inline void ExpectEveryEditableControlBound(const QWidget& frame, const TBinder& binder,
                                            const QStringList& unbound = {}) {
  int editable = 0;
  for (const QWidget* w : frame.findChildren<QWidget*>()) {
    if (!IsEditable(w)) continue;
    ++editable;
    if (unbound.contains(w->objectName())) continue;
    EXPECT_NE(binder.Find(w), nullptr) << Name(w) << " is not in the binding table";
  }
  EXPECT_GT(editable, 0) << "the frame holds no editable control";
}

// Control to model, then model to control, for every entry; and no two
// entries share a field. An entry with a rule may answer a change with
// another value (a switch the device keeps on ticks itself again): then the
// control and its field must still agree.
inline void ExpectEntriesRoundTrip(const TBinder& binder) {
  std::set<const void*> fields;
  int n = 0;
  for (const TBindEntry& e : binder.Entries()) {
    ++n;
    const std::string name = Name(e.Control);
    const void* field = e.Text != nullptr    ? static_cast<const void*>(e.Text)
                        : e.Flag != nullptr  ? static_cast<const void*>(e.Flag)
                        : e.Codes != nullptr ? static_cast<const void*>(e.Codes)
                        : !e.Lines.empty()   ? static_cast<const void*>(e.Lines.data())
                                             : static_cast<const void*>(e.Number);
    ASSERT_NE(field, nullptr) << name;
    EXPECT_TRUE(fields.insert(field).second) << name << " shares its field with another control";

    switch (e.Kind) {
      case TBindKind::Text: {
        auto* edit = qobject_cast<QLineEdit*>(e.Control);
        ASSERT_NE(edit, nullptr) << name;
        // Cyrillic shows that the field holds Windows-1251.
        const QString typed = QString::fromUtf8("Жк") + QString::number(n);
        edit->setText(typed);
        EXPECT_EQ(Cp1251ToUtf8(*e.Text), (e.Rule ? edit->text() : typed).toStdString()) << name;
        *e.Text = "\xC4" + std::to_string(n);  // "Д"
        binder.Show();
        EXPECT_EQ(edit->text(), QString::fromUtf8("Д") + QString::number(n)) << name;
        break;
      }
      case TBindKind::Check: {
        auto* box = qobject_cast<QAbstractButton*>(e.Control);
        ASSERT_NE(box, nullptr) << name;
        for (const bool state : {!box->isChecked(), box->isChecked()}) {
          box->setChecked(state);
          EXPECT_EQ(*e.Flag, e.Rule ? box->isChecked() : state) << name;
        }
        for (const bool state : {!*e.Flag, *e.Flag}) {
          *e.Flag = state;
          binder.Show();
          EXPECT_EQ(box->isChecked(), state) << name;
        }
        break;
      }
      case TBindKind::Spin: {
        auto* spin = qobject_cast<QSpinBox*>(e.Control);
        ASSERT_NE(spin, nullptr) << name;
        EXPECT_EQ(spin->minimum(), e.Range.Min) << name;
        EXPECT_EQ(spin->maximum(), e.Range.Max) << name;
        for (const int v : {e.Range.Max, e.Range.Min}) {
          spin->setValue(v);
          EXPECT_EQ(*e.Number, v) << name;
        }
        for (const int v : {e.Range.Max, e.Range.Min}) {
          *e.Number = v;
          binder.Show();
          EXPECT_EQ(spin->value(), v) << name;
        }
        break;
      }
      case TBindKind::Index: {
        auto* box = qobject_cast<QComboBox*>(e.Control);
        ASSERT_NE(box, nullptr) << name;
        ASSERT_GT(box->count(), 0) << name << " has no items";
        for (const int i : {box->count() - 1, 0, -1}) {
          box->setCurrentIndex(i);
          EXPECT_EQ(*e.Number, e.Rule ? box->currentIndex() : i) << name;
        }
        for (const int i : {box->count() - 1, -1, 0}) {
          *e.Number = i;
          binder.Show();
          EXPECT_EQ(box->currentIndex(), i) << name;
        }
        break;
      }
      case TBindKind::Codes: {
        auto* list = qobject_cast<TEventCodeList*>(e.Control);
        ASSERT_NE(list, nullptr) << name;
        TEventCodeModel* codes = list->Codes();
        ASSERT_EQ(codes->Rows(), e.Codes) << name;
        ASSERT_EQ(codes->rowCount(), static_cast<int>(e.Codes->size())) << name;
        for (int r = 0; r < codes->rowCount(); ++r) {
          const QModelIndex code = codes->index(r, 1);
          const QString edited = QString::fromStdString(CodeText(unsigned(r) + 0x20));
          EXPECT_TRUE(codes->setData(code, edited, Qt::EditRole)) << name << " row " << r;
          EXPECT_EQ((*e.Codes)[std::size_t(r)].Code, edited.toStdString()) << name << " row " << r;
          (*e.Codes)[std::size_t(r)].Code = CodeText(unsigned(r) + 0x80);
        }
        binder.Show();
        for (int r = 0; r < codes->rowCount(); ++r)
          EXPECT_EQ(codes->index(r, 1).data().toString().toStdString(),
                    CodeText(unsigned(r) + 0x80))
              << name << " row " << r;
        break;
      }
      case TBindKind::Lines: {  // shown only: model to control
        auto* table = qobject_cast<QTableWidget*>(e.Control);
        ASSERT_NE(table, nullptr) << name;
        ASSERT_EQ(table->rowCount(), static_cast<int>(e.Lines.size())) << name;
        for (std::size_t r = 0; r < e.Lines.size(); ++r) e.Lines[r] = "\xC4" + std::to_string(r);
        binder.Show();
        for (std::size_t r = 0; r < e.Lines.size(); ++r)
          EXPECT_EQ(table->item(int(r), 0)->text(), QString::fromUtf8("Д") + QString::number(r))
              << name << " row " << r;
        break;
      }
    }
  }
  EXPECT_GT(n, 0) << "empty binding table";
}

}  // namespace binding_check
