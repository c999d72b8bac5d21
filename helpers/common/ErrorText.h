#ifndef KESTROVA_HELPERS_ERROR_TEXT_H
#define KESTROVA_HELPERS_ERROR_TEXT_H

#ifdef __cplusplus
extern "C" {
#endif

// What glibc's strerror says for error. The helpers' complaints keep the
// wording they had when they were built on glibc; musl words many errors
// differently (EMFILE, EIO and ENOMEM among them).
const char* HelperErrorText(int error);

#ifdef __cplusplus
}
#endif

#endif
