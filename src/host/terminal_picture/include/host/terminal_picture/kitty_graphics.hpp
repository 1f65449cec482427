#pragma once

#include <string>

#include "host/terminal_picture/layout.hpp"
#include "host/terminal_picture/picture.hpp"

namespace host {

// Appends the kitty graphics commands that send the picture, scaled and framed by `layout`, as an
// indexed PNG of the colours it shows, as few bits a dot as they need (a fraction of the size of
// RGB data; one bit for a drawing in one colour on the background), in base64 chunks, and place it
// at the cursor without moving the cursor. The image has an id of its own, so each one sent
// replaces the one before.
void append_kitty_image(const Picture& picture, const Layout& layout, std::string& out);

// Appends the commands that replace `area` of that image, in the dots of `layout`, with the
// picture's dots there, in place: an edit of the image's one frame, as zlib-compressed RGB data,
// which has no fixed cost of headers as a PNG has.
void append_kitty_area(const Picture& picture, const Layout& layout, const Rectangle& area,
                       std::string& out);

// Appends the commands that send `area` of that picture, in the dots of `layout`, as a patch: an
// image of its own, zlib-compressed RGB data, placed over that image at the cursor, `offset`
// dots right of and below the cursor cell's top left corner, without moving the cursor. Patch
// number `patch` (0 up to `most_kitty_patches`) has an id of its own, so a patch sent again under
// a number replaces the one sent before under it. For terminals that take images but no edits of
// them: a patch lies in front of the image it patches, and sending that image whole again hides
// it.
void append_kitty_patch(const Picture& picture, const Layout& layout, const Rectangle& area,
                        Size offset, int patch, std::string& out);

// Appends the command that deletes that image and frees its data.
void append_kitty_deletion(std::string& out);

}  // namespace host
