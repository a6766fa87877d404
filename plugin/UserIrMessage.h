// The messages a host that knows this plug-in (zelvar-render, zelvar-live,
// the tests) sends through IConnectionPoint::notify to load a player's
// cabinet impulse response, since VST 3 has no call for files. The
// plug-in answers in the same message's attributes.
//
//   kUserIrLoadMessage   with kUserIrPathAttribute (the file's path, UTF-8
//                        bytes), or kUserIrDataAttribute (the file's bytes)
//                        and kUserIrNameAttribute (its name, UTF-8):
//                        loads it; "User IR" itself is left as it is.
//   kUserIrClearMessage  unloads it.
// notify returns kResultOk when the impulse was loaded (or cleared), and
// kResultFalse otherwise; the plug-in sets kUserIrErrorAttribute (the
// error, one line, UTF-8), kUserIrNameAttribute (the loaded file's name)
// and kUserIrNotesAttribute (what the loading did, one note per line),
// each only when it is not empty.
#pragma once

namespace Sock2VST3 {

constexpr const char* kUserIrLoadMessage = "Zelvar.UserIr.Load";
constexpr const char* kUserIrClearMessage = "Zelvar.UserIr.Clear";
constexpr const char* kUserIrPathAttribute = "path";
constexpr const char* kUserIrDataAttribute = "data";
constexpr const char* kUserIrNameAttribute = "name";
constexpr const char* kUserIrErrorAttribute = "error";
constexpr const char* kUserIrNotesAttribute = "notes";

} // namespace Sock2VST3
