/* winbase.h */
#ifndef VITRANE2_WINBASE_H
#define VITRANE2_WINBASE_H

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
