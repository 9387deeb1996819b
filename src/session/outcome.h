// What a device's answer to one step of the dialogue means. The exchange
// thread hands on one entry per command ("<config><ok>", "<config>timeout",
// ...); here it becomes one outcome: done (ok or the data asked for), refused
// (with what the device said instead), no answer, or a malformed answer. The
// texts both front ends show for them live here too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The steps of the dialogue with a device.
enum class TStep : std::uint8_t {
  None,  // an answer that names no step this program asks for
  Version,
  Login,
  Password,
  ConfigRead,
  ConfigWrite,
  GidRead,
  GidWrite,
  FirmwareInit,
  FirmwareBlock,
};

enum class TOutcomeKind : std::uint8_t {
  Ok,         // the device's "ok"
  Data,       // the data asked for
  Refused,    // any other answer: an "error" frame or one this step does not expect
  NoAnswer,   // nothing (or nothing that starts a frame) within the wait
  Malformed,  // an answer that started a frame but held no complete one
  NotSent,    // a step of a chain behind a failed one: never sent
};

struct TOutcome {
  TStep Step = TStep::None;
  TOutcomeKind Kind = TOutcomeKind::NoAnswer;
  // Data: the payload (a version report, an image, a GID). Refused: the value
  // of the device's "error" frame, or its whole answer when it sent another
  // frame (at most kMaxReplyDetail bytes, Windows-1251).
  std::string Value;
  // Refused: the device's whole answer after the command's label ("<error>7"),
  // at most kMaxReplyDetail bytes.
  std::string Answer;

  bool Succeeded() const { return Kind == TOutcomeKind::Ok || Kind == TOutcomeKind::Data; }
  // The device is there but said no (as opposed to silence or a broken frame).
  bool RefusedByDevice() const { return Kind == TOutcomeKind::Refused; }
  bool Unanswered() const {
    return Kind == TOutcomeKind::NoAnswer || Kind == TOutcomeKind::Malformed;
  }
};

// The outcome of `step` for one entry of the reply queue: the step succeeds
// only on its own "ok" or data frame.
TOutcome OutcomeOf(TStep step, std::string_view entry);

// The step an entry answers when nothing tells which was asked: by its
// command's name and, for "config" and "producer", by whether it carries data.
TStep StepOfEntry(std::string_view entry);

// The step a request frame asks for.
TStep StepOfRequest(std::string_view frame);

// A version report needs its four bytes.
inline constexpr std::size_t kVersionReportBytes = 4;

// --- texts ---------------------------------------------------------------
// The technician's texts (UTF-8), the same in the window and on the command line.

inline constexpr char kNoAnswerText[] = "Устройство не отвечает";
inline constexpr char kMalformedText[] = "Ответ прибора искажён: кадр неполный или неверный.";
inline constexpr char kWrongPasswordText[] = "Неверный пароль!";
inline constexpr char kConfigReadText[] = "Конфигурация прочитана успешно!";
inline constexpr char kConfigReadErrorText[] = "Ошибка чтения конфигурации !";
inline constexpr char kConfigWrittenText[] = "Конфигурация записана успешно!";
// A written configuration read back and found as it was sent.
inline constexpr char kVerifiedText[] = "Конфигурация проверена: прибор хранит то, что записано.";
inline constexpr char kPasswordChangedText[] = "Пароль доступа изменён.";
inline constexpr char kPasswordRefusedText[] = "Прибор не принял новый пароль.";
inline constexpr char kGidWrittenText[] = "GID записан успешно!";
inline constexpr char kGidWriteErrorText[] = "Ошибка записи GID!";
inline constexpr char kNoGidText[] = "Прибор не сообщил GID.";
inline constexpr char kShortVersionText[] = "Неполный ответ прибора о версии.";
inline constexpr char kLinkLostText[] = "Связь с прибором потеряна.";
// An operation whose answer had not come when the connection was closed.
inline constexpr char kClosedBeforeAnswerText[] = "Соединение закрыто до ответа прибора.";
inline constexpr char kNoCableText[] = "Кабель не подключен!";
inline constexpr char kPortOpenErrorText[] = "Ошиба открытия порта!";
inline constexpr char kShortGidText[] = "Прибор сообщил GID не полностью: ";
// Whether a configuration file fits the device (FileFit).
inline constexpr char kBadFileText[] = "Формат файла конфигурации неверный!";
inline constexpr char kOtherDeviceText[] = "Конфигурация предназначена для другого устройства!";
inline constexpr char kOtherFirmwareText[] = "Версия ПО не соотвествует версии конфигурации";
inline constexpr char kLoadErrorText[] = "Ошибка загрузки конфигурации!";

// A device's text (Windows-1251) for a person: control bytes as \xNN, so that
// a garbled answer can neither drive a terminal nor hide in a message box.
std::string ShownDeviceText(std::string_view deviceText);

// The message for an outcome that is not a success, for the steps whose
// refusal reads the same everywhere: "Ошибка записи конфигурации 7 !",
// "Неверный пароль!", "Устройство не отвечает", ...
std::string FailureText(const TOutcome& outcome);
