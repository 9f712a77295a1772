#pragma once
// Included by every header of the database layer (src/platform/db) and of the translator
// (src/platform/tsql) that business code does not see. Business code finds a header of this name
// in its view of the platform (CMakeLists.txt, business view) that stops its compile, so that such
// a header is refused there however the path to it is written, as well as by its own name.
