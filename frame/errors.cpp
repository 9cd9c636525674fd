#include "frame/errors.h"

#include "sheet/io.h"

namespace tandorel::frame {

std::string describeError(const std::exception& e) {
    if (auto* f = dynamic_cast<const sheet::FileError*>(&e)) return f->reason();
    return e.what();
}

}  // namespace tandorel::frame
