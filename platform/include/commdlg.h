/* commdlg.h */
#ifndef VITRANE2_COMMDLG_H
#define VITRANE2_COMMDLG_H

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
