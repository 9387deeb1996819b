// TfrmSeries: series programming in the window. The technician chooses a
// template (a ".cfg" file or the editor's configuration), the first object
// number and the access password, starts the series and then only plugs
// devices in and out: each port that appears is connected, checked against
// the template, written with the next number, read back and compared, and
// recorded in the register; the result is shown large. The list of the
// series can be saved in the journal's CSV form and printed as one
// configuration sheet per device.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "link/serial_port.h"
#include "session/series.h"

class IPrompts;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class TExchangeLog;
class TWindowRecords;

class TfrmSeries : public QDialog {
  Q_OBJECT
 public:
  // `records`: where each operation is recorded and the numbers already
  // given are looked up (null: nowhere). `ports`: the ports there are now.
  TfrmSeries(IPrompts& prompts, TWindowRecords* records, TPortLister ports, QWidget* owner);
  ~TfrmSeries() override;

  QLabel* lblTemplate;  // the template's source and the device it is made for
  QPushButton* btnTemplateFile;
  QPushButton* btnTemplateEditor;
  QLabel* lblNumber;  // names the numbering member, or says there is none
  QLineEdit* edtNumber;
  QLineEdit* edtPassword;
  QCheckBox* chkGid;      // give devices without a GID the next unused one
  QLineEdit* edtGid;      // the first GID given
  QPushButton* btnStart;  // "Начать серию", "Остановить", "Продолжить"
  QWidget* pnlResult;     // coloured after the last device's outcome
  QLabel* lblResult;      // large: the number and whether it was written
  QLabel* lblResultDetail;
  QLabel* lblCounter;
  QTableWidget* tblDevices;
  QPushButton* btnCsv;
  QPushButton* btnSheets;
  QPushButton* btnClose;
  QTimer* tmrTick;  // looks at the ports and the device while a series runs

  // The editor's configuration, offered as a template and taken at once
  // when none is chosen yet.
  void SetEditorTemplate(const std::string& text);
  // Takes a configuration file's text as the template; false (and the
  // reason said) when no series can be made of it.
  bool UseTemplate(const std::string& text, const QString& source);
  void SetExchangeLog(TExchangeLog* log) { FLog = log; }
  // The folder the file dialogs start in; after them, the one last chosen.
  void SetFolder(const QString& folder) { FFolder = folder; }
  const QString& Folder() const { return FFolder; }

  void btnTemplateFileClick();
  void btnStartClick();
  void btnCsvClick();
  void btnSheetsClick();
  void tmrTickTimer();

  const TSeries* Series() const { return FSeries.get(); }
  // Why the numbers given before could not all be looked up; empty when they were.
  const QString& UsedProblem() const { return FUsedProblem; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  enum class TTone { Quiet, Working, Good, Bad };
  void BuildControls();
  // Whether the dialog may close now: a device being written is abandoned
  // only when the technician says so.
  bool MayClose();
  void Refresh();
  void ShowResult(TTone tone, const QString& big, const QString& detail);
  void FillRow(int row, const TSeriesDevice& device);

  IPrompts& FPrompts;
  TWindowRecords* FRecords;
  TPortLister FPorts;
  TExchangeLog* FLog = nullptr;
  QString FFolder;
  // The folder of a file the technician chose, remembered.
  void Chosen(const QString& file);
  // Where a save dialog starts: the folder, with `name` in it.
  QString StartWith(const QString& name) const;
  std::string FEditorTemplate;
  std::string FTemplate;
  TVersions FVersions;
  std::optional<TSeriesNumber> FNumber;
  std::set<std::string> FUsed;
  std::set<std::string> FGids;
  QString FUsedProblem;
  std::unique_ptr<TSeries> FSeries;
};
