# cmake -DTEMPLATE=... -DOUTPUT=... -DFOLDER=... -DFILES=a;b;c -P service_worker.cmake: writes the
# page's service worker, which keeps FILES of FOLDER under a cache named by their hash, so that every build that changes one of them has a cache of
# its own; each file is listed with its SHA-256, by which the worker knows a current copy.
set(hashes "")
set(listed "")
foreach(file IN LISTS FILES)
    file(SHA256 ${FOLDER}/${file} hash)
    string(APPEND hashes "${file} ${hash}\n")
    string(APPEND listed "  [\"${file}\", \"${hash}\"],\n")
endforeach()
string(SHA256 all "${hashes}")
string(SUBSTRING ${all} 0 16 PAGE_VERSION)
set(PAGE_FILES "${listed}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
