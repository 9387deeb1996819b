// Firmware files in the ".hex" form are turned into ".dmp" files by a
// converter program that stands beside this one; it is run as
// "crypthex FILE.hex FILE.dmp". Its name, the output's name, its texts and a
// run that waits for it (for the command line; the window runs it without
// blocking its drawing, with the same names and texts).
#pragma once

#include <string>
#include <string_view>

// "crypthex.exe" on Windows, "crypthex" elsewhere.
const char* ConverterName();

// A firmware file the converter must turn into a ".dmp" first.
bool IsHexFirmwareName(std::string_view name);

// The converter's output for `hex`: the same name ending in ".dmp".
std::string DumpNameFor(const std::string& hex);

// The folder of the running program, where the converter is looked for;
// empty when it cannot be found out.
std::string ProgramDir();

inline constexpr char kConverterMissingText[] = "Программа преобразования файлов HEX не найдена.";
inline constexpr char kConverterNotStartedText[] = "Не удалось запустить программу преобразования ";
inline constexpr char kConverterFailedText[] =
    "Программа преобразования завершилась с ошибкой (код ";
inline constexpr char kConverterNoOutputText[] = "Программа преобразования не записала файл ";
inline constexpr char kNothingSentText[] = "Ничего не отправлено в прибор.";

// Runs the converter of `dir` on `hex` and waits for it. On success `dump`
// names the ".dmp" it wrote and the result is empty; otherwise the result
// says why in Russian: no converter, it could not start, it failed, or it
// left no new ".dmp" (an old one beside the ".hex" must not pass for its work).
std::string ConvertHexFirmware(const std::string& dir, const std::string& hex, std::string& dump);
