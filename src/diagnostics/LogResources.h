#pragma once
// Identifiers of the texts in the executables' string table
// (cmake/TovrikResources.rc.in). Also read by the resource compiler.
#define IDS_FILE_VERSION_CAPTION 64001
