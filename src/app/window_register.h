// The window's part of the register: it records every operation its link
// reports, says what the register could not take, sends a team's shared
// register its records from a thread of its own, keeps the register's
// settings, and shows the register's records for the technician to open,
// compare or write one of them.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <set>
#include <string>

#include "session/device_link.h"

class IPrompts;
class QWidget;

class TWindowRecords : public QObject, public IOperationRecorder {
  Q_OBJECT
 public:
  enum class TAction { None, Open, Compare, Write };
  struct TChoice {
    TAction Action = TAction::None;
    std::string Config;  // the record's ".cfg" text
    QString Source;      // "реестр, запись 3f2a9c1e от 14.12.2026 13:55:53"
  };

  // `settingsFile`: an INI file for the settings (tests); empty for the
  // program's own settings.
  TWindowRecords(IPrompts& prompts, QWidget* owner, const QString& settingsFile = {});
  ~TWindowRecords() override;

  // False in a build without the register: the window offers none.
  static bool Available();

  // Keeps the operation's record (IOperationRecorder). What the register
  // could not take is said once the link's own messages are out.
  void OperationEnded(const TOperationReport& report) override;

  // The status line's word on the register: empty while all is well.
  QString Note() const;

  // Every object number a write has carried to a device, here and in a
  // team's shared register when it answers; `problem` says what could not be
  // looked at (empty when nothing was missed).
  std::set<std::string> ObjectsWritten(QString& problem);
  // Every GID the register's records name, likewise.
  std::set<std::string> GidsKnown(QString& problem);

  // The register's records, the device's (by its GID, else its object
  // number) first; the settings can be changed from there. Returns what the
  // technician chose to do with a record.
  TChoice Browse(const std::string& gid, const std::string& object);

 signals:
  // Note() has changed.
  void NoteChanged();

 private:
  struct TState;
  // Opens the register with the settings as they stand (again after they change).
  void Open();
  void StartPush();
  void EditSettings();

  IPrompts& FPrompts;
  QWidget* FOwner;
  QString FSettingsFile;
  std::unique_ptr<TState> FState;
};
