/* wingdi.h */
#ifndef VITRANE2_WINGDI_H
#define VITRANE2_WINGDI_H

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
