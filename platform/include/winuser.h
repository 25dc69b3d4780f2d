/* winuser.h */
#ifndef VITRANE2_WINUSER_H
#define VITRANE2_WINUSER_H

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
