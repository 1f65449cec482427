"""The builds that some end-to-end tests test and that are made apart from this one: the page (make
web) and the Windows program (make windows), each named to its tests by an environment variable.

When the build is not there, its tests are skipped: the run ends with SKIPPED, CTest's
SKIP_RETURN_CODE for them, and says what is missing and how to build it. Where
PENTRAIL_REQUIRE_BUILDS is set, as make test sets it, the run fails instead.
"""

import os
import sys

SKIPPED = 77


def built_path(variable, is_built, missing):
    """The path that the environment variable `variable` names, when `is_built(path)`; otherwise
    the run ends, saying `missing`, skipped or failed."""
    path = os.environ.get(variable, "")
    if path and is_built(path):
        return os.path.abspath(path)
    message = f"{variable}={path!r}: {missing}"
    if os.environ.get("PENTRAIL_REQUIRE_BUILDS"):
        raise SystemExit(message)
    print(f"Skipped: {message}", file=sys.stderr, flush=True)
    raise SystemExit(SKIPPED)
