// Register numbers of get_reg, set_reg and the info texts, shared by the
// 68000 core and the 68020-class core.
#pragma once

enum M68kInterfaceRegister : int {
  M68K_PC = 1, M68K_SP, M68K_ISP, M68K_USP, M68K_MSP, M68K_SR, M68K_VBR, M68K_SFC, M68K_DFC,
  M68K_CACR, M68K_CAAR, M68K_PREF_ADDR, M68K_PREF_DATA,
  M68K_D0, M68K_D1, M68K_D2, M68K_D3, M68K_D4, M68K_D5, M68K_D6, M68K_D7,
  M68K_A0, M68K_A1, M68K_A2, M68K_A3, M68K_A4, M68K_A5, M68K_A6, M68K_A7,
};
