#pragma once
// The module's exported entries, the whole of its interface to the launcher, and the steps of the
// open entry that the entries share. One C calling convention: the register form takes COM
// strings, the standard form zero-terminated UTF-16 texts (a null pointer is the empty text).
#include <QString>
#include <array>
#include <cstdint>
#include "platform/rtl/Bstr.h"

extern "C" {
int32_t ZBrLoadDll(int32_t pNoLeido, BSTR pProtocolo, BSTR pAlias, BSTR pServidor, BSTR pUsuario,
                   BSTR pClave, BSTR pEmpresa, BSTR pParametros, BSTR pVersionFecha);
int32_t ZBrLoadDllW(int32_t pNoLeido, const char16_t *pProtocolo, const char16_t *pAlias,
                    const char16_t *pServidor, const char16_t *pUsuario, const char16_t *pClave,
                    const char16_t *pEmpresa, const char16_t *pParametros, const char16_t *pVersionFecha);
void ZBrUnLoadDll();
void CambiarTamano(int32_t a, int32_t b);
void CambiarTamanoW(const char16_t *a, const char16_t *b);
void CambiarAltura(int32_t a);
void getServerGuidNet(BSTR *pVariable);
void getServerNameNet(BSTR *pVariable);
void getServerPublicT(BSTR *pVariable);
const char16_t *getServerGuidNetW(const char16_t **pVariable);
const char16_t *getServerNameNetW(const char16_t **pVariable);
const char16_t *getServerPublicTW(const char16_t **pVariable);
}

// Arguments 2 to 9 of an open entry: protocol, alias, server, user, password, company, extra
// parameters, client version and date.
using TArgumentosApertura = std::array<QString, 8>;

// Longest extra-parameter text the cutter takes; a longer one refuses the open.
constexpr int MaxLongitudParametros = 32767;

// Stores the open arguments and the server identities in the framework's session values.
void GuardarArgumentos(const TArgumentosApertura &pArgumentos);
// Cuts the extra-parameter text into gSlParams; pStParametros ends with its first "AND" entry.
void SepararParametros(QString &pStParametros);
