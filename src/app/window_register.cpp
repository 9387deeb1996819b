/*
 * Records the window's operations and passes them on to a shared register in the background. The
 * settings feed Open, which makes the recorder and the push address; OperationEnded stores a
 * report and then calls StartPush, which runs one push at a time on a worker thread. The worker
 * leaves its result in the state under a lock, and Note turns it into the status text. Open has to
 * come before StartPush, which does nothing without an address.
 */
#include "app/window_register.h"

#include <QLineEdit>
#include <QSettings>
#include <QThread>
#include <exception>
#include <mutex>

#include "app/program_settings.h"
#include "register/local_register.h"
#include "register/recorder.h"
#include "ui/prompts.h"
#include "ui/register_dialog.h"

namespace {

constexpr char kTechnicianKey[] = "register/technician";
constexpr char kSharedKey[] = "register/shared";
constexpr char kRegisterVariable[] = "TUNEWELL_REGISTER";

QString U(const char* text) {
  return QString::fromUtf8(text);
}
QString U(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

struct TWindowRecords::TState {
  QString Technician;
  QString Shared;
  std::unique_ptr<TRegisterRecorder> Recorder;
  std::string Url;  // the shared register records are pushed to; empty: none
  QString OpenProblem;  // why the register could not be opened; said once
  bool OpenProblemSaid = false;
  QString FailureSaid;  // the last failure said, not said again
  // The push in the background and what it found.
  QThread* Pushing = nullptr;
  // Set when a push is asked for while one is running; however many requests come, they make one
  // further push.
  bool PushAgain = false;
  // Guards PushProblem and PushUnreachable, the two fields the worker writes. The rest of the
  // state is left alone by the worker and used without the lock.
  std::mutex Lock;
  std::string PushProblem;
  bool PushUnreachable = false;
};

TWindowRecords::TWindowRecords(IPrompts& prompts, QWidget* owner, const QString& settingsFile)
    : QObject(owner), FPrompts(prompts), FOwner(owner), FSettingsFile(settingsFile),
      FState(std::make_unique<TState>()) {
  const std::unique_ptr<QSettings> settings = ProgramSettings(FSettingsFile);
  FState->Technician = settings->value(kTechnicianKey).toString();
  FState->Shared = settings->value(kSharedKey).toString();
  Open();
  // Records that waited for the shared register go at the start.
  StartPush();
}

TWindowRecords::~TWindowRecords() {
  // A push under way ends within the server's connection timeout.
  if (FState->Pushing != nullptr) {
    // The worker holds a bare pointer to the state, so it must end before FState is destroyed. The
    // finished handler can't be counted on to run any more, so the thread is deleted here.
    FState->Pushing->wait();
    delete FState->Pushing;
  }
}

bool TWindowRecords::Available() {
  return true;
}

// Rebuilds the recorder from the technician and shared values in FState. If making the recorder
// throws, Recorder stays null and Url empty: nothing is pushed, and the reason waits in
// OpenProblem for the next operation.
void TWindowRecords::Open() {
  TRecorderSettings settings;
  // The shared register named in the settings, else the environment's choice.
  settings.Target = FState->Shared.trimmed().toStdString();
  if (settings.Target.empty()) settings.Target = qEnvironmentVariable(kRegisterVariable).toStdString();
  settings.Technician = FState->Technician.trimmed().toStdString();
  // Pushing is left to StartPush and its thread.
  settings.PushAtOnce = false;
  // Dropped first, so that the old recorder is closed before the new one is made and isn't kept in
  // use when that fails.
  FState->Recorder.reset();
  FState->Url.clear();
  FState->OpenProblem.clear();
  FState->OpenProblemSaid = false;
  try {
    FState->Recorder = std::make_unique<TRegisterRecorder>(settings);
    FState->Url = SharedUrlOf(settings);
  } catch (const std::exception& e) {
    FState->OpenProblem = U(e.what());
  }
  emit NoteChanged();
}

void TWindowRecords::OperationEnded(const TOperationReport& report) {
  QString problem;
  if (FState->Recorder) {
    FState->Recorder->OperationEnded(report);
    problem = U(FState->Recorder->Failure());
    // A success rearms the message: failures A, A, none, A are said at the first and the last A.
    if (problem.isEmpty()) FState->FailureSaid.clear();
  } else if (!FState->OpenProblemSaid) {
    problem = FState->OpenProblem;
    FState->OpenProblemSaid = true;
  }
  if (!problem.isEmpty() && problem != FState->FailureSaid) {
    FState->FailureSaid = problem;
    // After the link's own message of the operation, which follows this call.
    QMetaObject::invokeMethod(
        this,
        [this, problem] {
          FPrompts.Error(U("Реестр"), U("Запись об операции не сохранена в реестре.\n") + problem);
        },
        Qt::QueuedConnection);
  }
  emit NoteChanged();
  StartPush();
}

namespace {

// What the recorder's `ask` finds; `problem` says what could not be looked at.
std::set<std::string> Known(TRegisterRecorder* recorder, const QString& openProblem,
                            std::set<std::string> (TRegisterRecorder::*ask)(std::string*),
                            QString& problem) {
  problem.clear();
  // An empty set alone doesn't mean that nothing is known: without a recorder, or after an
  // exception, the set is empty and `problem` holds the reason. A set returned together with a
  // problem may be incomplete.
  if (recorder == nullptr) {
    problem = openProblem;
    return {};
  }
  std::string shared;
  try {
    std::set<std::string> known = (recorder->*ask)(&shared);
    problem = U(shared);
    return known;
  } catch (const std::exception& e) {
    problem = U(e.what());
    return {};
  }
}

}  // namespace

std::set<std::string> TWindowRecords::ObjectsWritten(QString& problem) {
  return Known(FState->Recorder.get(), FState->OpenProblem, &TRegisterRecorder::ObjectsWritten,
               problem);
}

std::set<std::string> TWindowRecords::GidsKnown(QString& problem) {
  return Known(FState->Recorder.get(), FState->OpenProblem, &TRegisterRecorder::GidsKnown, problem);
}

void TWindowRecords::StartPush() {
  // A copy for the worker, since Open may replace Url while the push is running.
  const std::string url = FState->Url;
  if (url.empty()) return;
  if (FState->Pushing != nullptr) {
    FState->PushAgain = true;
    return;
  }
  TState* state = FState.get();
  FState->Pushing = QThread::create([state, url] {
    bool unreachable = false;
    const std::string problem = PushWaiting(url, unreachable);
    // The lock is taken only after the push has ended, so Note never waits for the network.
    const std::lock_guard<std::mutex> lock(state->Lock);
    state->PushProblem = problem;
    state->PushUnreachable = unreachable;
  });
  connect(FState->Pushing, &QThread::finished, this, [this] {
    FState->Pushing->deleteLater();
    // Cleared before StartPush is called again, which would otherwise only set PushAgain and
    // return. This handler runs in the thread of this object, so Pushing needs no lock.
    FState->Pushing = nullptr;
    emit NoteChanged();
    if (FState->PushAgain) {
      FState->PushAgain = false;
      StartPush();
    }
  });
  FState->Pushing->start();
}

QString TWindowRecords::Note() const {
  if (!FState->Recorder) return U("реестр недоступен");
  const std::lock_guard<std::mutex> lock(FState->Lock);
  if (FState->PushProblem.empty()) return {};
  return FState->PushUnreachable ? U("общий реестр недоступен, записи ждут на этом компьютере")
                                 : U("общий реестр не принял записи: ") + U(FState->PushProblem);
}

// Stores the accepted values in FState first, because Open reads them from there. If a push to the
// earlier address is still running, StartPush notes another, which takes the new Url when it
// starts.
void TWindowRecords::EditSettings() {
  TfrmRegisterSettings dialog(FState->Technician, FState->Shared, FOwner);
  if (FPrompts.Exec(dialog) != QDialog::Accepted) return;
  FState->Technician = dialog.edtTechnician->text().trimmed();
  FState->Shared = dialog.edtShared->text().trimmed();
  const std::unique_ptr<QSettings> settings = ProgramSettings(FSettingsFile);
  settings->setValue(kTechnicianKey, FState->Technician);
  settings->setValue(kSharedKey, FState->Shared);
  settings->sync();
  Open();
  StartPush();
}

TWindowRecords::TChoice TWindowRecords::Browse(const std::string& gid, const std::string& object) {
  for (;;) {
    // The register this computer keeps: the records are here first, and the
    // team's are not waited for.
    std::unique_ptr<IRegister> source;
    try {
      // Without a recorder the default path is tried, so local records can still be browsed when
      // the register failed to open.
      source = std::make_unique<TLocalRegister>(FState->Recorder ? FState->Recorder->LocalPath()
                                                                 : DefaultRegisterPath());
    } catch (const std::exception& e) {
      FPrompts.Error(U("Реестр"), U(e.what()));
      return {};
    }
    TfrmRegister dialog(*source, gid, object, FOwner);
    FPrompts.Exec(dialog);
    const TRegisterRecord* chosen = dialog.Selected();
    switch (dialog.Action()) {
      case TfrmRegister::TAction::Settings:
        EditSettings();
        // Goes round the outer loop, so the local register is opened anew under the changed
        // settings.
        continue;
      case TfrmRegister::TAction::None:
        return {};
      default:
        break;
    }
    if (chosen == nullptr) return {};
    TChoice choice;
    // Whatever is neither Open nor Compare becomes Write here, so a further dialog action needs
    // its own case in the switch above.
    choice.Action = dialog.Action() == TfrmRegister::TAction::Open      ? TAction::Open
                    : dialog.Action() == TfrmRegister::TAction::Compare ? TAction::Compare
                                                                        : TAction::Write;
    choice.Config = chosen->Config;
    choice.Source = U("реестр, запись ") + U(chosen->Id.substr(0, 8)) + U(" от ") +
                    RecordLocalTime(chosen->Time);
    return choice;
  }
}
