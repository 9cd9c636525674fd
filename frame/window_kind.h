#pragma once
// The four tool windows. Behaviour that the windows share with small differences
// (store selection texts, log designs) is told apart by this.

namespace tandorel::frame {

enum class WindowKind { Edt, Xr, CountSheet, Archive };

}  // namespace tandorel::frame
