// The seven functions every demultiplexer library exports, as plain C types,
// shared by the binding that loads a library and the libraries we ship. All
// return 0 on success.
#pragma once

#include <cstdint>

extern "C" {

// Receives one block of the delivered stream; 0 normally, -1 when it failed.
typedef int32_t (*TSendDataFunc)(void* pOwner, const uint8_t* pData, int32_t nSize);

typedef int32_t (*TLoadFileFunc)(const char* pFileName);
typedef int32_t (*TUnloadFileFunc)();
typedef int32_t (*TGetStreamsCountFunc)(int32_t* pCount);
typedef int32_t (*TGetStreamMediaTypeFunc)(int32_t nIndex, int32_t* pProgramID, int32_t* pStreamID,
                                           int32_t* pStreamMediaType);
typedef int32_t (*TDemuxStreamToFileFunc)(int32_t nIndex, const char* pFileName);
typedef int32_t (*TDemuxStreamCallBackFunc)(int32_t nIndex, TSendDataFunc pfnSendData, void* pSendCallbackOwner);
typedef int32_t (*TAbortDemuxFunc)(int32_t nTimeOutMS);
}
