#pragma once
// Binding of the maker's network library varnok.dll: loaded once per process
// from the executable's folder and never unloaded.
#include <cstdint>

#include "platform/text.h"

// The library's entry points use the C calling convention. Only 32-bit x86
// knows more than one, so the attribute is spelled out there alone.
#if defined(__i386__)
#define VARNOK_CDECL __attribute__((cdecl))
#else
#define VARNOK_CDECL
#endif

extern "C" {
typedef void*(VARNOK_CDECL* Tvarnok_api_init)(const char* AConfig);
typedef int32_t(VARNOK_CDECL* Tvarnok_api_deinit)(void* AContext);
typedef int32_t(VARNOK_CDECL* Tvarnok_api_run)(void* AContext);
typedef int32_t(VARNOK_CDECL* Tvarnok_api_stop)(void* AContext);

// Written only by LoadNetworkLibrary, on the controller's thread, before any
// link thread is started: starting a thread publishes them to it.
extern Tvarnok_api_init varnok_api_init;
extern Tvarnok_api_deinit varnok_api_deinit;
extern Tvarnok_api_run varnok_api_run;
extern Tvarnok_api_stop varnok_api_stop;
}

// True once the library is loaded and all four entry points are found; never reset.
bool LibraryLoaded();

// The library's file name "varnok.dll" in the executable's folder (long form).
String GetNetworkLibraryPath();

// Binds the library; true when it is bound. Logs every step to the process log.
bool LoadNetworkLibrary();
