// TfrmRegister: the register's records, filtered as `tunewell-cli register
// list` filters them, and what the technician does with one of them: open its
// configuration in the editor, compare it with the editor, or write it.
// TfrmRegisterSettings: who works here and the team's shared register.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "register/register.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TfrmRegister : public QDialog {
  Q_OBJECT
 public:
  enum class TAction { None, Open, Compare, Write, Settings };

  // `source` is read again on every change of the filter (it must outlive
  // the dialog). `gid` and `object`: the device in the editor, offered as the
  // filter to start with; empty for all records.
  TfrmRegister(IRegister& source, const std::string& gid, const std::string& object,
               QWidget* owner);

  QLineEdit* edtObject;
  QLineEdit* edtGid;
  QComboBox* cbxModel;  // "Все модели", then the models
  QLineEdit* edtSince;  // ГГГГ-ММ-ДД
  QPushButton* btnAll;  // clears the filter
  QTableWidget* tblRecords;
  QLabel* lblCount;  // how many, or why the register could not be read
  QPushButton* btnOpen;
  QPushButton* btnCompare;
  QPushButton* btnWrite;
  QPushButton* btnSettings;
  QPushButton* btnClose;

  // Reads the register with the filter as it stands.
  void Refresh();
  const std::vector<TRegisterRecord>& Records() const { return FRecords; }
  // The record of the selected row; null when none is selected.
  const TRegisterRecord* Selected() const;
  TAction Action() const { return FAction; }

 private:
  void Choose(TAction action);
  void SelectionChanged();

  IRegister& FSource;
  std::vector<TRegisterRecord> FRecords;
  TAction FAction = TAction::None;
};

class TfrmRegisterSettings : public QDialog {
  Q_OBJECT
 public:
  TfrmRegisterSettings(const QString& technician, const QString& shared, QWidget* owner);

  QLineEdit* edtTechnician;  // empty: the system user
  QLineEdit* edtShared;      // postgresql://...; empty: none
  QLabel* lblProblem;        // why OK is disabled
  QPushButton* btnOk;
  QPushButton* btnCancel;

 private:
  void Check();
};

// How the window names a record's operation and outcome.
QString RecordOperationText(const std::string& operation);
QString RecordOutcomeText(const std::string& outcome);
// A record's UTC time in this computer's time: "14.12.2026 13:55:53".
QString RecordLocalTime(const std::string& time);
