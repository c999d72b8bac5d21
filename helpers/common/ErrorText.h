#ifndef KESTROVA_HELPERS_ERROR_TEXT_H
#define KESTROVA_HELPERS_ERROR_TEXT_H

#ifdef __cplusplus
extern "C" {
#endif

// What glibc's strerror says for error, whichever C library the helper is
// built on: musl words many errors differently (EMFILE, EIO and ENOMEM
// among them), and the helpers' messages must not change with the library
// they are linked against.
const char* HelperErrorText(int error);

#ifdef __cplusplus
}
#endif

#endif
