/*
 * Hands the caller a fresh QSettings; an empty name selects Qt's native per-user store.
 */
#include "app/program_settings.h"

std::unique_ptr<QSettings> ProgramSettings(const QString& file) {
  if (!file.isEmpty()) return std::make_unique<QSettings>(file, QSettings::IniFormat);
  return std::make_unique<QSettings>(QStringLiteral("Tunewell"), QStringLiteral("tunewell"));
}
