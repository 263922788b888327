/*
 * Turns the result of each file command into what the user reads: a panel caption, a message, a
 * question or an error text. The functions keep no state and touch no window; each picks its
 * answer from its arguments alone. A Shown holds a caption on success or a message on failure,
 * never both.
 */
#include "app/shown.h"

#include <cstdint>
#include <cstdio>
#include <new>

namespace filemap::app {

std::string handle_text(Handle handle) {
  char text[16];
  // The "$", eight digits and the terminating null take 10 of the 16 bytes: 26 gives "$0000001A".
  std::snprintf(text, sizeof text, "$%08X",
                static_cast<unsigned>(static_cast<std::uint32_t>(handle)));
  return text;
}

Shown shown_after_open(const std::optional<Handle>& file_handle) {
  if (file_handle) {
    return {handle_text(*file_handle), std::nullopt};
  }
  return {std::nullopt, kCannotOpenFile};
}

Shown shown_after_create_mapping(const CreateMappingResult& result) {
  switch (result.outcome) {
    case CreateMappingOutcome::kCreated:
      return {handle_text(result.handle), std::nullopt};
    case CreateMappingOutcome::kFailed:
      return {std::nullopt, kCannotCreateMapping};
    case CreateMappingOutcome::kSkipped:
      break;
  }
  // A skipped mapping leaves both members empty: no new caption, no message.
  return {};
}

std::optional<std::string_view> message_after_save(SaveOutcome outcome, std::size_t text_bytes) {
  switch (outcome) {
    case SaveOutcome::kFailed:
      return kCannotSave;
    case SaveOutcome::kPartlyWritten:
      return kPartlyOverwritten;
    case SaveOutcome::kNoFile:
      if (text_bytes > 0) {
        return kCannotSave;
      }
      break;
    case SaveOutcome::kWritten:
      break;
  }
  return std::nullopt;
}

std::optional<std::string_view> message_after_close_all(CloseOutcome outcome) {
  // Bytes a save wrote that the file system lost on close: the save did not happen after all.
  if (outcome == CloseOutcome::kWriteBackFailed) {
    return kCannotSave;
  }
  return std::nullopt;
}

std::optional<std::string> question_before_save(SaveRisk risk) {
  std::string_view reason;
  switch (risk) {
    case SaveRisk::kNone:
      return std::nullopt;
    case SaveRisk::kNameLeadsElsewhere:
      reason =
          "Файл переименован, удалён или заменён другим после того, как был открыт: изменения "
          "попадут в прежний файл, а не в файл с этим именем.";
      break;
    case SaveRisk::kTextFromAnotherFile:
      reason = "Текст прочитан не из открытого файла, а из другого.";
      break;
    case SaveRisk::kChangedSinceReading:
      reason =
          "Файл изменился после того, как из него был прочитан текст: сохранение запишет текст "
          "поверх этих изменений.";
      break;
  }
  return std::string(reason) + "\n\nВсё равно сохранить изменения в файл?";
}

std::string error_box_text(const std::exception& error) {
  // The VCL's text for its out-of-memory error, rather than the library's "std::bad_alloc".
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    // Types derived from std::bad_alloc, such as std::bad_array_new_length, get this text too.
    return with_full_stop("Out of memory");
  }
  return with_full_stop(error.what());
}

std::string with_full_stop(std::string message) {
  // back() needs a non-empty string. The byte is compared unsigned because a Cyrillic letter in
  // UTF-8 ends in a byte above 127, negative where char is signed, and would miss its full stop.
  // '!' (33) and '.' (46) add nothing; a letter does.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
    message += '.';
  }
  return message;
}

}  // namespace filemap::app
