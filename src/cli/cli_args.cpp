// The command line: commands, their options and their help texts.

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "cli/cli.h"
#include "editors/config_file.h"

namespace {

// One bit per option, tying three places together: a row of kOptions gives the bit its spelling,
// TCommandInfo::Options lists the bits a command takes, and Store puts the value into the matching
// TCliOptions member. Each value must be a distinct power of two, because ParseCliArgs tests bits
// against a command's mask and gathers those already met in one unsigned. The enum is unscoped, so
// that bits join with | into a plain unsigned.
enum TOptionBit : unsigned {
  kOptPort = 1,
  kOptPassword = 2,
  kOptOutput = 4,
  kOptForce = 8,
  kOptHw = 16,
  kOptSw = 32,
  kOptYes = 64,
  kOptConfig = 128,
  kOptLog = 256,
  kOptVerify = 512,
  kOptSet = 1024,
  kOptJournal = 2048,
  kOptLabels = 4096,
  kOptShowSecrets = 8192,
  // Continues the sequence, 8192 being 1 << 13. The next option takes 1u << 22; an unsigned of 32
  // bits has room up to 1u << 31.
  kOptRegister = 1u << 14,
  kOptNoRegister = 1u << 15,
  kOptTechnician = 1u << 16,
  kOptObject = 1u << 17,
  kOptGid = 1u << 18,
  kOptModel = 1u << 19,
  kOptSince = 1u << 20,
  kOptJson = 1u << 21,
};

// What every command that talks to a device takes for the register.
constexpr unsigned kOptRecords = kOptRegister | kOptNoRegister | kOptTechnician;

// What each exit code means for a command; empty where the command cannot
// end so.
using TExitTexts = std::array<std::string_view, 5>;

// A command's row, read by both halves of the program's front: ParseCliArgs checks a line against
// Options, Args and MoreArgs, and CliHelp prints Usage, Help and Exits. The texts are not derived
// from the masks, so a change of Options or of the argument counts needs the same change in the
// wording.
struct TCommandInfo {
  std::string_view Name;
  // A mask of TOptionBit; an option outside it is refused for this command. Two bits do more than
  // permit: kOptPort makes CliHelp add kCommonHelp, and kOptHw makes ParseCliArgs ask for both
  // versions.
  unsigned Options;
  std::size_t Args;  // at least this many arguments
  // Starts without the program's name, which CliHelp puts before the first line only. A second
  // form of the command therefore carries its own line break, indent and "tunewell-cli".
  std::string_view Usage;
  std::string_view Help;
  // The index is the exit code, so the order of the five texts matters. An entry left as {} is an
  // empty view and ExitList leaves that code out.
  TExitTexts Exits;
  // Last and with a default, so that rows with a fixed number of arguments can omit it. For diff,
  // Args 1 and MoreArgs 1 admit one or two files.
  std::size_t MoreArgs = 0;  // and at most this many more
};

// Must agree with the name written out by hand in the Usage and Help texts, which do not use this
// constant.
constexpr std::string_view kProgram = "tunewell-cli";

// This and the next three are wordings shared by several rows; a command whose code covers more
// cases spells out its own text in the table.
constexpr std::string_view kExitDone = "успех";
constexpr std::string_view kExitWrongLine = "ошибка в командной строке";
// Stands at index 3, in the rows of commands that can talk to a device.
constexpr std::string_view kExitSilent =
    "порт не открывается, прибор не отвечает или его ответ искажён";
// For commands whose code 4 is explained by the log alone, without a configuration file or an
// image: info and passwd.
constexpr std::string_view kExitLogOnly = "журнал не открывается или теряет строки";

// One row per command: what it takes and what it says about itself.
constexpr std::array<TCommandInfo, 12> kCommands{{
    {"ports",
     0,
     0,
     "ports",
     "Перечисляет виртуальные COM-порты USB, на которых может быть прибор, по одному\n"
     "в строке. Когда портов нет, ничего не выводит (в stderr: \"Кабель не подключен!\")\n"
     "и завершается с кодом 0.\n",
     {kExitDone, {}, kExitWrongLine, {}, {}}},
    {"info",
     kOptPort | kOptPassword | kOptLog | kOptRecords,
     0,
     "info   [-p ПОРТ] [--password ПАРОЛЬ] [--log ЖУРНАЛ]",
     "Входит в прибор и выводит строки \"ключ: значение\": hardware, firmware,\n"
     "title (заголовок, как в окне программы), editor (KX-21 ... KX-82 или none),\n"
     "variant и, для аппаратной версии 9.10, gid (12 шестнадцатеричных цифр).\n",
     {kExitDone, "прибор отказал (неверный пароль) или сообщил GID не полностью", kExitWrongLine,
      kExitSilent, kExitLogOnly}},
    {"read",
     kOptPort | kOptPassword | kOptOutput | kOptLog | kOptRecords,
     0,
     "read   [-p ПОРТ] [--password ПАРОЛЬ] [--log ЖУРНАЛ] [-o ФАЙЛ]",
     "Читает конфигурацию прибора и выводит её как файл конфигурации (.cfg), точно\n"
     "так, как его сохраняет окно программы. Без -o текст идёт в stdout; с -o\n"
     "записывается в ФАЙЛ (имя берётся как есть, расширение не меняется).\n",
     {kExitDone, "прибор отказал (неверный пароль, отказ в чтении)", kExitWrongLine, kExitSilent,
      "для прибора нет редактора, образ не читается, ФАЙЛ не записывается, журнал не открывается "
      "или теряет строки"}},
    {"write",
     kOptPort | kOptPassword | kOptForce | kOptVerify | kOptLog | kOptSet | kOptJournal | kOptRecords,
     1,
     "write  [-p ПОРТ] [--password ПАРОЛЬ] [--log ЖУРНАЛ] [--force] [--verify] ФАЙЛ.cfg\n"
     "  tunewell-cli write  [...] [--set КЛЮЧ=ЗНАЧЕНИЕ]... [--journal ЗАПИСИ.csv] ФАЙЛ.cfg",
     "Записывает файл конфигурации в прибор. Файл должен быть сделан для той же\n"
     "аппаратной версии; при другой версии ПО запись отклоняется, если не указан\n"
     "--force (прибор с версией ПО 0.0 принимает файл без проверки версии ПО).\n"
     "--verify - после записи прочитать конфигурацию обратно и сравнить, как это\n"
     "делает diff: при расхождении выводятся отличающиеся ключи, код возврата 1.\n"
     "--set КЛЮЧ=ЗНАЧЕНИЕ - заменить в файле значение ключа до того, как файл\n"
     "проверяется и загружается (сам файл не меняется). КЛЮЧ - как в файле:\n"
     "period, phone[1] (элемент массива, с 0), zone[2].typ (поле объекта в массиве).\n"
     "Тип значения - тот же, что в файле: число, текст или true/false. Ключ, которого\n"
     "в файле нет, элемент за концом массива, значение не того типа или число вне\n"
     "допустимых для поля - ошибка в командной строке. Ключи модели и их значения\n"
     "перечисляет tunewell-cli keys МОДЕЛЬ. --set можно повторять; они применяются\n"
     "по порядку.\n"
     "Значение - как его показывает окно программы: pin - четыре цифры PIN\n"
     "(--set pin=1234), а не его вид в файле.\n"
     "--journal ЗАПИСИ.csv - журнал записей: дописать в ЗАПИСИ.csv строку об этой\n"
     "записи, удачной или нет: time, port, editor, hardware, firmware, gid, object,\n"
     "exit, message. Файл, который команда создаёт, начинается со строки заголовка.\n"
     "object - значение ключа objectid или id в той конфигурации, которая\n"
     "отправлена в прибор.\n"
     "Журнал записей, который не открывается, - код 4, и в прибор ничего не\n"
     "отправляется.\n",
     {kExitDone,
      "прибор отказал (неверный пароль, запись отклонена) или, с --verify, хранит не то, что "
      "записано",
      "ошибка в командной строке, в том числе в --set", kExitSilent,
      "файл не годится или сделан для других версий, журнал обмена или журнал записей не "
      "открывается или теряет строки"}},
    {"flash",
     kOptPort | kOptPassword | kOptYes | kOptConfig | kOptLog | kOptRecords,
     1,
     "flash  [-p ПОРТ] [--password ПАРОЛЬ] [--log ЖУРНАЛ] [-y] [--config ФАЙЛ.cfg] ФАЙЛ.dmp",
     "Записывает в прибор прошивку из файла прошивки ФАЙЛ.dmp. Файл читается и\n"
     "проверяется целиком заранее: файл с ошибкой, для другой аппаратной версии или\n"
     "не помещающийся в очередь команд отклоняется, и после входа в прибор ничего\n"
     "не отправляется.\n"
     "Если в файле указана версия прошивки, команда спрашивает подтверждение смены\n"
     "версии (ответ y, yes, д или да из stdin); -y (--yes) - не спрашивать.\n"
     "Первый блок, не принятый прибором, прерывает запись: следующие блоки не\n"
     "отправляются.\n"
     "--config ФАЙЛ.cfg - сразу после последнего блока записать конфигурацию; файл\n"
     "должен быть сделан для той же аппаратной версии и текущей версии ПО прибора\n"
     "(прибор с версией ПО 0.0 принимает файл без проверки версии ПО).\n"
     "Ход записи выводится в stderr: в терминале - строкой с полосой, иначе\n"
     "строками \"блок N из M\".\n",
     {kExitDone,
      "прибор отказал (неверный пароль, блок прошивки не принят или ответ на него искажён) или "
      "смена прошивки отменена",
      kExitWrongLine, kExitSilent,
      "файл прошивки или конфигурации не годится или не подходит прибору, конвертер не сработал, "
      "журнал не открывается или теряет строки"}},
    {"passwd",
     kOptPort | kOptPassword | kOptLog | kOptRecords,
     1,
     "passwd [-p ПОРТ] [--password ПАРОЛЬ] [--log ЖУРНАЛ] НОВЫЙ",
     "Меняет пароль доступа прибора на НОВЫЙ (не более 8 символов, можно пустой:\n"
     "\"\"). --password - текущий пароль.\n",
     {kExitDone, "прибор отказал (неверный пароль, смена пароля отклонена)", kExitWrongLine,
      kExitSilent, kExitLogOnly}},
    {"diff",
     kOptPort | kOptPassword | kOptLog | kOptLabels | kOptRecords,
     1,
     "diff   [-p ПОРТ] [--password ПАРОЛЬ] [--log ЖУРНАЛ] [--labels] ФАЙЛ.cfg\n"
     "  tunewell-cli diff   [--labels] A.cfg B.cfg",
     "Сравнивает конфигурацию прибора (прочитанную, как это делает read) с файлом,\n"
     "или два файла между собой. Обе стороны проходят через редактор своего\n"
     "прибора, поэтому оформление файла и ключи, которые редактор не знает, не\n"
     "считаются. Каждое отличие - строка \"КЛЮЧ: A -> B\" (значения в виде JSON,\n"
     "элементы массивов - КЛЮЧ[i], поля объектов в массивах - КЛЮЧ[i].ПОЛЕ),\n"
     "отличия версий (versionsw, versionhw) первыми.\n"
     "--labels - то же словами окна программы: \"Страница › Группа › Подпись: A → B\",\n"
     "значения так, как их показывает окно (пункты списков, да/нет, коды событий\n"
     "под их названиями, части APN по отдельности, пустое - \"(пусто)\"); PIN,\n"
     "пароль APN и коды доступа не выводятся: изменённый - \"PIN: изменён\".\n"
     "Коды возврата те же.\n",
     {"одинаковы", "различаются или прибор отказал (неверный пароль)", kExitWrongLine, kExitSilent,
      "файл не годится, стороны относятся к разным редакторам, журнал не открывается или теряет "
      "строки"},
     1},
    {"report",
     kOptPort | kOptPassword | kOptOutput | kOptLog | kOptShowSecrets | kOptRecords,
     0,
     "report [-p ПОРТ] [--password ПАРОЛЬ] [--log ЖУРНАЛ] [--show-secrets] [-o ФАЙЛ.html]\n"
     "  tunewell-cli report [--show-secrets] [-o ФАЙЛ.html] ФАЙЛ.cfg",
     "Составляет лист конфигурации для человека: один HTML-документ без внешних\n"
     "файлов, который печатается из браузера на листах A4 как есть. В начале -\n"
     "прибор, его версии, GID (если известен), откуда взята конфигурация и дата;\n"
     "затем каждая страница окна программы, группа за группой: подпись и значение\n"
     "так, как их показывает окно (пункты списков, да/нет, коды событий под их\n"
     "названиями). Поля, которых окно для этого прибора не показывает, в лист не\n"
     "входят. PIN, пароль APN и коды доступа выводятся как \"••••\", если не указан\n"
     "--show-secrets.\n"
     "Без ФАЙЛ.cfg конфигурация читается из прибора, как это делает read. Без -o\n"
     "документ идёт в stdout.\n",
     {kExitDone, "прибор отказал (неверный пароль, отказ в чтении)", kExitWrongLine, kExitSilent,
      "файл не годится, для прибора нет редактора, образ не читается, ФАЙЛ.html не "
      "записывается, журнал не открывается или теряет строки"},
     1},
    {"decode",
     kOptHw | kOptSw | kOptOutput,
     1,
     "decode --hw ВЕРСИЯ --sw ВЕРСИЯ [-o ФАЙЛ] ОБРАЗ|-",
     "Превращает образ конфигурации (двоичный, как его отдаёт прибор) в файл\n"
     "конфигурации для прибора с аппаратной версией --hw и версией ПО --sw.\n"
     "\"-\" - читать образ из stdin.\n",
     {kExitDone,
      {},
      kExitWrongLine,
      {},
      "образ не годится для этих версий или ФАЙЛ не записывается"}},
    {"encode",
     kOptOutput,
     1,
     "encode [-o ФАЙЛ] ФАЙЛ.cfg|-",
     "Превращает файл конфигурации в двоичный образ для прибора его версий\n"
     "(\"versionhw\", \"versionsw\"), без контрольной суммы и кадра. Без -o образ\n"
     "идёт в stdout, но не в терминал: туда его выводить незачем.\n",
     {kExitDone,
      {},
      "ошибка в командной строке, в том числе вывод образа в терминал",
      {},
      "файл не годится или ФАЙЛ не записывается"}},
    {"register",
     kOptRegister | kOptObject | kOptGid | kOptModel | kOptSince | kOptJson | kOptOutput,
     1,
     "register list [--object ТЕКСТ] [--gid HEX] [--model KX-NN] [--since ДАТА] [--json]\n"
     "  tunewell-cli register show ИД [-o ФАЙЛ.cfg]\n"
     "  tunewell-cli register census [--json]\n"
     "  tunewell-cli register push [URL]",
     "Реестр: по записи на каждую операцию, дошедшую до прибора (чтение, запись,\n"
     "прошивка, смена пароля, запись GID), удачную или нет: время (UTC), техник,\n"
     "компьютер, порт, модель, версии, GID, номер объекта, операция, исход и, если\n"
     "конфигурация читалась или записывалась, весь её файл .cfg. Паролей в реестре нет.\n"
     "list - записи, новые первыми; --object, --gid, --model, --since (ГГГГ-ММ-ДД или\n"
     "ГГГГ-ММ-ДДTЧЧ:ММ:ССZ) оставляют только подходящие. --json - один массив JSON\n"
     "объектов с ключами id, time, technician, computer, port, model, hw, sw, gid,\n"
     "object, operation (read, write, flash, password, gid), outcome (ok, refused,\n"
     "no-answer, lost), detail.\n"
     "show ИД - конфигурация записи как файл .cfg (достаточно начала ИД, если оно\n"
     "однозначно); без -o - в stdout.\n"
     "census - приборы по моделям и версиям ПО; каждый прибор (по GID, иначе по номеру\n"
     "объекта) считается один раз, по его последней записи; записи без GID и номера\n"
     "считаются отдельно.\n"
     "push - отправить в общий реестр (URL postgresql://...) записи этого компьютера,\n"
     "которых там ещё нет; без URL - реестр из TUNEWELL_REGISTER.\n"
     "--register URL|ФАЙЛ - какой реестр читать (URL postgresql://... - общий, иначе\n"
     "путь к файлу); по умолчанию - TUNEWELL_REGISTER, иначе реестр этого компьютера.\n",
     {kExitDone, {}, kExitWrongLine, "общий реестр недоступен",
      "реестр не открывается или не читается, записи нет, у записи нет конфигурации, "
      "ФАЙЛ не записывается"},
     1},
    {"keys",
     kOptHw | kOptSw | kOptJson,
     1,
     "keys [--hw ВЕРСИЯ --sw ВЕРСИЯ] [--json] МОДЕЛЬ",
     "Перечисляет ключи файла конфигурации модели (KX-21, KX-41, KX-81, ...) так,\n"
     "как их знает окно программы: по строке на ключ, через табуляцию - КЛЮЧ,\n"
     "\"Страница › Группа › Подпись\", допустимые значения (диапазон числа или пункты\n"
     "списка), значение новой конфигурации и подсказка окна. Ключи - те же, что\n"
     "принимают write --set и называет diff. --hw и --sw выбирают поколение прошивки\n"
     "(по умолчанию - типичный прибор модели). --json - один массив JSON объектов с\n"
     "ключами key, page, group, caption, kind (flag, number, choice, text, codes),\n"
     "min и max (у чисел и списков), unit, items, secret, default, help.\n",
     {kExitDone, {}, "ошибка в командной строке, неизвестная модель или версии не этой модели",
      {}, {}}},
}};

// The first argument of "register" is matched against this list in CheckRegisterLine. The message
// for an unknown one repeats the names in its own text, so a new subcommand has to be added there
// too, and to the option rules that follow.
constexpr std::string_view kRegisterSubcommands[] = {"list", "show", "census", "push"};

// Printed in the general help and after the help of each command that takes -p; commands that work
// without a device, such as decode, do not show it.
constexpr std::string_view kCommonHelp =
    "ПОРТ - имя из списка \"ports\" (ttyACM0) или путь к устройству (/dev/ttyACM0,\n"
    "/dev/pts/7). Без -p берётся единственный найденный порт.\n"
    "Пароль по умолчанию 9072.\n"
    "--log ЖУРНАЛ - дописывать в файл ЖУРНАЛ каждый отправленный и полученный кадр\n"
    "(пароль заменяется на ****); файл, который нельзя открыть, - код 4, и в\n"
    "прибор ничего не отправляется.\n"
    "Каждая операция с прибором записывается в реестр (tunewell-cli register --help):\n"
    "--register URL|ФАЙЛ - общий реестр (postgresql://..., записи сначала сохраняются\n"
    "на этом компьютере) или файл реестра; по умолчанию - TUNEWELL_REGISTER, иначе\n"
    "реестр этого компьютера. --no-register - не записывать. --technician ИМЯ - кто\n"
    "работает (по умолчанию - пользователь системы). Реестр, который не открывается,\n"
    "- код 4, и в прибор ничего не отправляется; запись, которую реестр не принял, -\n"
    "код 4 после того, как прибор своё сделал. Недоступный общий реестр - не ошибка:\n"
    "записи ждут на этом компьютере.\n";

// Appears in the general help only, between the common options and the exit codes.
constexpr std::string_view kFilesHelp =
    "Файлы читаются и записываются только обычные: канал (FIFO), устройство или\n"
    "сокет - код 4. stdin и stdout - \"-\" (ОБРАЗ|-, ФАЙЛ.cfg|-, -o -).\n";

// The summary over all commands, for the general help. The help of one command gets its codes from
// ExitList instead, with the wording of its own row.
constexpr std::string_view kExitHelp =
    "Коды возврата: 0 - успех; 1 - прибор отказал (неверный пароль, запись\n"
    "отклонена, блок прошивки не принят или ответ на него искажён) или смена\n"
    "прошивки отменена; 2 - ошибка в командной строке; 3 - порт не открывается,\n"
    "прибор не отвечает или его ответ искажён; 4 - файл или образ не годится,\n"
    "версии не подходят, журнал или реестр не открывается. diff: 0 - одинаковы,\n"
    "1 - различаются.\n";

// The exit codes a command can end with, one a line, wrapped under their text.
std::string ExitList(const TExitTexts& exits) {
  // The widest line allowed, in columns; a line may be exactly this long.
  constexpr std::size_t kWidth = 79;
  // As wide as the "  N  " in front of the first line, so that wrapped text lines up under it.
  // That holds while codes have one digit. The loop also takes a column equal to this width as the
  // sign that the line has no word yet.
  constexpr std::string_view kIndent = "     ";
  std::string text = "Коды возврата:\n";
  for (std::size_t code = 0; code < exits.size(); ++code) {
    if (exits[code].empty()) continue;
    std::string line = "  " + std::to_string(code) + "  ";
    // Bytes and columns are the same here, as the prefix is ASCII; from now on the column is
    // counted apart from line.size().
    std::size_t column = line.size();
    std::string_view rest = exits[code];
    while (!rest.empty()) {
      // Words are cut at single spaces. When none is left, find gives npos, substr takes the whole
      // remainder, and rest becomes empty, which ends the loop.
      const std::size_t space = rest.find(' ');
      const std::string_view word = rest.substr(0, space);
      rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
      // Columns, not bytes: a Cyrillic letter is two bytes of UTF-8.
      std::size_t width = 0;
      // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. "успех" has 10
      // bytes, 5 of them continuation bytes, so its width is 5 and the first line goes from column
      // 5 to 10.
      for (const char c : word) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      // The 1 is the space before the word. At column 70 a word of 8 letters still fits (70 + 1 +
      // 8 = 79), one of 9 moves to the next line. The first test keeps a word too long for any
      // line from leaving an empty line before it: it is written at the indent and sticks out.
      if (column > kIndent.size() && column + 1 + width > kWidth) {
        text.append(line).append("\n");
        line = kIndent;
        column = kIndent.size();
      } else if (column > kIndent.size()) {
        line += ' ';
        ++column;
      }
      line.append(word);
      column += width;
    }
    // The loop writes a line out only when the next word overflows it, so the last one is still
    // pending here.
    text.append(line).append("\n");
  }
  return text;
}

// An exact, case-sensitive match. The result points into the constant table and stays valid for
// the whole run; nullptr means no such command. An empty name finds nothing as long as the size of
// kCommands equals its number of rows: a spare, empty row would match it, and CliHelp("") would
// lose the general help.
const TCommandInfo* FindCommand(std::string_view name) {
  for (const TCommandInfo& info : kCommands)
    if (info.Name == name) return &info;
  return nullptr;
}

// Does not return, and the callers count on it: after a failed check they go on to use the pointer
// or the argument just tested. The message gains a second line that points to the help,
// "tunewell-cli read --help" for the command read, or "tunewell-cli --help" when the command is
// empty.
[[noreturn]] void Usage(const std::string& command, const std::string& message) {
  std::string text = message + "\nПодробнее: " + std::string(kProgram) + " ";
  text += command.empty() ? "--help" : command + " --help";
  throw TCliFailure(kExitUsage, text);
}

// The register's subcommand and what it was given.
void CheckRegisterLine(const TCliOptions& options) {
  // Present because ParseCliArgs has compared the number of arguments with the table before the
  // call, and the row of register asks for at least one. The same check limits them to two.
  const std::string& sub = options.Args[0];
  if (std::find(std::begin(kRegisterSubcommands), std::end(kRegisterSubcommands), sub) ==
      std::end(kRegisterSubcommands))
    Usage(options.Command, "Неизвестная команда реестра: " + sub + " (list, show, census, push)");
  // Being given is what counts, not the content: --object with an empty value is a filter too.
  const bool filters = options.Object || options.Gid || options.Model || options.Since;
  if (sub != "list" && filters)
    Usage(options.Command, "Ключи --object, --gid, --model и --since - только для register list");
  // The table can only say that register as a whole takes --json, -o and the filters; which
  // subcommand each belongs to is settled here.
  if (options.Json && sub != "list" && sub != "census")
    Usage(options.Command, "Ключ --json - только для register list и register census");
  if (options.Output && sub != "show")
    Usage(options.Command, "Ключ -o - только для register show");
  // The table's minimum of one argument is used up by the word "show" itself, so the identifier
  // has to be asked for separately.
  if (sub == "show" && options.Args.size() < 2)
    Usage(options.Command, "Не указан идентификатор записи (register show ИД)");
  // The table lets a second argument through for show and push; list and census have no use for
  // one, and Args[1] is the word to name.
  if (sub != "show" && sub != "push" && options.Args.size() > 1)
    Usage(options.Command, "Лишний аргумент: " + options.Args[1]);
  // Both forms name the register to push to, so one of them would have to be dropped without a
  // word.
  if (sub == "push" && options.Register && options.Args.size() > 1)
    Usage(options.Command, "Общий реестр указан дважды: аргументом и ключом --register");
  // An identifier given as "" passes the count above. This has to stay after that check, which
  // ensures that Args[1] exists.
  if (sub == "show" && options.Args[1].empty())
    Usage(options.Command, "Не указан идентификатор записи (register show ИД)");
}

// How an option is spelled and whether a value goes with it; which commands accept it is said in
// kCommands.
struct TOptionInfo {
  std::string_view Long;
  // 0 where there is no short form; the search skips such rows.
  char Short;
  TOptionBit Bit;
  // When false, a value attached with "=" is an error and the next word is left alone; when true,
  // that next word is taken if no value was attached.
  bool TakesValue;
};

// The size has to match the rows. Too small does not compile, while too large leaves rows with an
// empty Long, which a word like "--=x" would match.
constexpr std::array<TOptionInfo, 22> kOptions{{
    {"port", 'p', kOptPort, true},
    {"password", 0, kOptPassword, true},
    {"output", 'o', kOptOutput, true},
    {"force", 0, kOptForce, false},
    {"hw", 0, kOptHw, true},
    {"sw", 0, kOptSw, true},
    {"yes", 'y', kOptYes, false},
    {"config", 0, kOptConfig, true},
    {"log", 0, kOptLog, true},
    {"verify", 0, kOptVerify, false},
    {"set", 0, kOptSet, true},
    {"journal", 0, kOptJournal, true},
    {"labels", 0, kOptLabels, false},
    {"show-secrets", 0, kOptShowSecrets, false},
    {"register", 0, kOptRegister, true},
    {"no-register", 0, kOptNoRegister, false},
    {"technician", 0, kOptTechnician, true},
    {"object", 0, kOptObject, true},
    {"gid", 0, kOptGid, true},
    {"model", 0, kOptModel, true},
    {"since", 0, kOptSince, true},
    {"json", 0, kOptJson, false},
}};

// Writes without checking: that the command takes the option, and that it was not given before, is
// established by ParseCliArgs. Flags ignore the value, which comes in empty. For the others an
// empty string still fills the optional, so --password "" differs from no --password at all.
void Store(TCliOptions& options, TOptionBit bit, std::string value) {
  switch (bit) {
    case kOptPort:
      options.Port = std::move(value);
      break;
    case kOptPassword:
      options.Password = std::move(value);
      break;
    case kOptOutput:
      options.Output = std::move(value);
      break;
    case kOptForce:
      options.Force = true;
      break;
    case kOptHw:
      options.Hw = std::move(value);
      break;
    case kOptSw:
      options.Sw = std::move(value);
      break;
    case kOptYes:
      options.Yes = true;
      break;
    case kOptLog:
      options.Log = std::move(value);
      break;
    case kOptVerify:
      options.Verify = true;
      break;
    case kOptLabels:
      options.Labels = true;
      break;
    case kOptShowSecrets:
      options.ShowSecrets = true;
      break;
    case kOptConfig:
      options.Config = std::move(value);
      break;
    // The one option that gathers values instead of keeping one; the order on the command line is
    // kept, as the settings are applied in that order.
    case kOptSet:
      options.Sets.push_back(std::move(value));
      break;
    case kOptJournal:
      options.Journal = std::move(value);
      break;
    case kOptRegister:
      options.Register = std::move(value);
      break;
    case kOptNoRegister:
      options.NoRegister = true;
      break;
    case kOptTechnician:
      options.Technician = std::move(value);
      break;
    case kOptObject:
      options.Object = std::move(value);
      break;
    case kOptGid:
      options.Gid = std::move(value);
      break;
    case kOptModel:
      options.Model = std::move(value);
      break;
    case kOptSince:
      options.Since = std::move(value);
      break;
    case kOptJson:
      options.Json = true;
      break;
  }
}

}  // namespace

// Works in two passes. The loop sorts the words into options and arguments and rejects what is
// wrong with a single word; the checks after it concern the line as a whole, such as counts, pairs
// that exclude each other and empty names. The first problem found ends the parsing through Usage,
// so a result is returned only for a line that passed the checks, or for a request for help or the
// version.
TCliOptions ParseCliArgs(const std::vector<std::string>& args) {
  TCliOptions options;
  std::size_t i = 0;
  // Options of the program itself come before the command.
  if (i < args.size() && (args[i] == "-h" || args[i] == "--help")) {
    options.Help = true;
    return options;
  }
  // Recognised as the first word only. After a command it is looked up in kOptions like any other
  // word, is not there, and is refused.
  if (i < args.size() && args[i] == "--version") {
    options.Version = true;
    return options;
  }
  if (i == args.size()) Usage("", "Не указана команда.");
  options.Command = args[i++];
  // Handled before the lookup, as "help" has no row in kCommands.
  if (options.Command == "help") {
    options.Help = true;
    // "help read" becomes the same request as "read --help": Help set and Command "read". With
    // "help" alone the command is empty, which CliHelp answers with the general text.
    options.Command = i < args.size() ? args[i] : "";
    // CliHelp would answer an unknown name with the general help, hiding a typing error, so the
    // name is checked here.
    if (!options.Command.empty() && !FindCommand(options.Command))
      Usage("", "Неизвестная команда: " + options.Command);
    return options;
  }
  const TCommandInfo* info = FindCommand(options.Command);
  // Past this line info is not null, since Usage throws.
  if (!info) Usage("", "Неизвестная команда: " + options.Command);

  bool onlyArgs = false;
  unsigned given = 0;  // the options met so far
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is an argument because it stands for stdin or stdout, and so is an empty word:
    // passwd "" sets an empty password. A word that has to start with a dash can be given after
    // "--", as in passwd -- -abc.
    if (onlyArgs || arg == "-" || arg.empty() || arg[0] != '-') {
      options.Args.push_back(arg);
      continue;
    }
    // Only the first "--" is swallowed. A later one is caught by the onlyArgs test above and
    // becomes an argument.
    if (arg == "--") {
      onlyArgs = true;
      continue;
    }
    // Remembered rather than obeyed at once: the remaining words are still parsed, so an unknown
    // option after --help is reported.
    if (arg == "-h" || arg == "--help") {
      options.Help = true;
      continue;
    }
    const TOptionInfo* option = nullptr;
    std::optional<std::string> value;  // given in the same word
    if (arg.starts_with("--")) {
      std::string name = arg.substr(2);
      // Cut at the first "=", as the value may hold more of them: --set=period=10 gives the name
      // "set" and the value "period=10". With --port= the value is present but empty, so the next
      // word is not taken.
      if (const std::size_t eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        // Has to follow the copying of the value, which it cuts off the name.
        name.resize(eq);
      }
      for (const TOptionInfo& o : kOptions)
        if (o.Long == name) option = &o;
    } else {
      // arg[1] exists, because a lone "-" was taken as an argument above.
      for (const TOptionInfo& o : kOptions)
        if (o.Short != 0 && o.Short == arg[1]) option = &o;
      // The rest of the word is the value: -pttyACM0 means port "ttyACM0". Short flags cannot be
      // joined for the same reason: in -yp the "p" counts as a value of -y and is refused below.
      if (option && arg.size() > 2) value = arg.substr(2);
    }
    if (!option) Usage(options.Command, "Неизвестный ключ: " + arg);
    // Messages use the long name even when the short one was typed, except where the word itself
    // is quoted back.
    const std::string shown = "--" + std::string(option->Long);
    if ((info->Options & option->Bit) == 0)
      Usage(options.Command, "Ключ " + shown + " не применяется к команде " + options.Command);
    // A flag says the same however often it is given; a second value would
    // silently replace the first (a script's default and its override, two
    // outputs), so only --set, which is a list, may come again.
    const bool repeated = (given & option->Bit) != 0;
    // Must come after repeated is worked out, or the first use of an option would already look
    // like the second.
    given |= option->Bit;
    if (!option->TakesValue) {
      if (value) Usage(options.Command, "Ключ " + shown + " не принимает значения");
      Store(options, option->Bit, {});
      continue;
    }
    // --set is exempt because Store appends its values; for the other options a second value would
    // overwrite the first.
    if (repeated && option->Bit != kOptSet)
      Usage(options.Command, "Ключ " + shown + " указан дважды: неясно, какое значение взять");
    if (!value) {
      // i + 1 is past the end when the option is the last word.
      if (i + 1 == args.size()) Usage(options.Command, "Ключу " + arg + " нужно значение");
      // The next word is taken as it stands, even if it starts with a dash, which is how -o -
      // delivers "-". Advancing i keeps the loop from reading that word again as an argument or an
      // option.
      value = args[++i];
    }
    Store(options, option->Bit, std::move(*value));
  }
  // Before the checks of the whole line, so that "write --help" works without a file and "decode
  // --help" without versions.
  if (options.Help) return options;

  // The index is that of the first word too many: diff takes 1 + 1, so with three files Args[2] is
  // named.
  if (options.Args.size() > info->Args + info->MoreArgs)
    Usage(options.Command, "Лишний аргумент: " + options.Args[info->Args + info->MoreArgs]);
  if (options.Args.size() < info->Args)
    Usage(options.Command, "Не хватает аргумента команды " + options.Command);
  // Two files are compared with each other; one, with the device.
  if (options.Command == "diff" && options.Args.size() == 2 &&
      (options.Port || options.Password || options.Log))
    Usage(options.Command,
          "Два файла сравниваются без прибора: ключи -p, --password и --log не нужны");
  // With a file the report needs no device, so options that only make sense for one are refused
  // instead of being ignored.
  if (options.Command == "report" && options.Args.size() == 1 &&
      (options.Port || options.Password || options.Log))
    Usage(options.Command,
          "Лист по файлу составляется без прибора: ключи -p, --password и --log не нужны");
  // keys takes the versions only together, and may go without them.
  const bool versionsOptional = options.Command == "keys" && !options.Hw && !options.Sw;
  // Applies to the commands that take --hw, decode and keys. decode needs the pair in any case;
  // keys may leave out both, but with only one of them versionsOptional is false and the line is
  // refused.
  if ((info->Options & kOptHw) && !versionsOptional && (!options.Hw || !options.Sw))
    Usage(options.Command, "Нужны обе версии: --hw и --sw");
  // A version not given is skipped. VersionProblem gives an empty text when there is nothing to
  // object to; otherwise its text becomes part of the message.
  for (const auto& [shown, version] :
       {std::pair{"--hw", options.Hw}, std::pair{"--sw", options.Sw}})
    if (version)
      if (const std::string why = VersionProblem(*version); !why.empty())
        Usage(options.Command, std::string("Ключ ") + shown + ": " + why);
  // An empty name would open the directory "/dev/" as a port.
  if (options.Port && options.Port->empty()) Usage(options.Command, "Не указано имя порта (-p)");
  // The optional tells "not given" from "given as empty", and only the second is an error. An
  // empty name easily comes from an unset variable in a script.
  if (options.Log && options.Log->empty()) Usage(options.Command, "Не указан файл журнала (--log)");
  if (options.Journal && options.Journal->empty())
    Usage(options.Command, "Не указан файл журнала записей (--journal)");
  // One says where to record, the other not to record at all; with both there is no sensible
  // reading.
  if (options.Register && options.NoRegister)
    Usage(options.Command, "Ключи --register и --no-register исключают друг друга");
  if (options.Register && options.Register->empty())
    Usage(options.Command, "Не указан реестр (--register)");
  // Kept until after the argument counts, because CheckRegisterLine reads Args[0] without testing
  // for it.
  if (options.Command == "register") CheckRegisterLine(options);
  // Only the form is checked: an "=" with something before it. An empty value passes, as in
  // "phone[1]="; whether the key exists and the value suits it is not decided here. front() is
  // reached only when an "=" was found, so the text is not empty.
  for (const std::string& set : options.Sets)
    if (set.find('=') == std::string::npos || set.front() == '=')
      Usage(options.Command, "--set ждёт КЛЮЧ=ЗНАЧЕНИЕ, а не «" + set + "»");
  return options;
}

// Gives the help of one command if the name is in the table, and the general help for anything
// else, the empty name included. It builds the text and prints nothing itself.
std::string CliHelp(const std::string& command) {
  std::string text;
  if (const TCommandInfo* info = FindCommand(command)) {
    text.append("Использование: ").append(kProgram).append(" ").append(info->Usage);
    text.append("\n\n").append(info->Help);
    // Taking -p marks a command that can talk to a device, and only those need the explanations of
    // port, password, log and register.
    if (info->Options & kOptPort) text.append("\n").append(kCommonHelp);
    text.append("\n").append(ExitList(info->Exits));
    return text;
  }
  text.append(kProgram).append(
      " - настройка приборов KX через виртуальный COM-порт USB и работа с\n"
      "файлами конфигурации без окна программы.\n\nИспользование:\n");
  // The lines come in table order. A usage with several forms already has the indent and the
  // program's name on its further lines, which match the ones added here to the first.
  for (const TCommandInfo& info : kCommands)
    text.append("  ").append(kProgram).append(" ").append(info.Usage).append("\n");
  // Added by hand, as these two belong to the program and have no row in kCommands.
  text.append("  ").append(kProgram).append(" --help | --version\n");
  text.append("\nСправка по команде: ").append(kProgram).append(" КОМАНДА --help\n\n");
  text.append(kCommonHelp).append("\n").append(kFilesHelp).append("\n").append(kExitHelp);
  return text;
}

// TW_VERSION is a macro and must expand to something that can be appended to a std::string, such
// as a string literal; a bare 2.9.1 would not compile.
std::string CliVersion() {
  return std::string(kProgram) + " " + TW_VERSION + "\n";
}
