#pragma once

// The number of heap allocations made so far through the global operator new, which this
// benchmark replaces.
long allocation_count();
