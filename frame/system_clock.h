#pragma once
// The machine's local time.

#include "frame/ports.h"

namespace tandorel::frame {

class SystemClock : public Clock {
public:
    LocalTime now() override;
};

// "yyyy-mm-dd hh:nn:ss" (also "yyyy-mm-dd") -> LocalTime; nullopt when malformed or
// not a real date and time.
std::optional<LocalTime> parseTimestamp(std::string_view text);

}  // namespace tandorel::frame
