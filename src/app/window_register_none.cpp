// The window built without the register: it records nothing and offers none.
#include "app/window_register.h"

// Empty, but it must be a complete type where the destructor of the unique_ptr is generated.
struct TWindowRecords::TState {};

// FState stays null; no method here may dereference it.
TWindowRecords::TWindowRecords(IPrompts& prompts, QWidget* owner, const QString& settingsFile)
    : QObject(owner), FPrompts(prompts), FOwner(owner), FSettingsFile(settingsFile) {}

TWindowRecords::~TWindowRecords() = default;

bool TWindowRecords::Available() {
  return false;
}

void TWindowRecords::OperationEnded(const TOperationReport& /*report*/) {}

std::set<std::string> TWindowRecords::ObjectsWritten(QString& problem) {
  // Clears any earlier text, so the caller takes the empty set as a full answer.
  problem.clear();
  return {};
}

std::set<std::string> TWindowRecords::GidsKnown(QString& problem) {
  problem.clear();
  return {};
}

QString TWindowRecords::Note() const {
  return {};
}

TWindowRecords::TChoice TWindowRecords::Browse(const std::string& /*gid*/,
                                               const std::string& /*object*/) {
  // A default TChoice, whose Action is None.
  return {};
}

void TWindowRecords::Open() {}
void TWindowRecords::StartPush() {}
void TWindowRecords::EditSettings() {}
