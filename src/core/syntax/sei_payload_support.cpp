#include "syntax/sei_payload_support.h"

#include <string>

#include "log.h"

namespace velarin {

void LogSeiCountOutOfBounds(std::string_view Payload, std::string_view Element) {
  Log("vld: Error in Parse_sei_message - " + std::string(Payload) + " : " + std::string(Element) + " out of bounds");
}

}  // namespace velarin
