#pragma once

namespace host {

// Gives each of the standard descriptors 0, 1 and 2 that the process was started without (some
// service managers close them) to the null device, so that the first file the program opens
// cannot take one of their numbers and be read or written as standard input or output. Must run
// before anything else opens a file. A closed standard input is thus an empty one.
void open_closed_standard_descriptors();

}  // namespace host
