#!/usr/bin/env python3
"""Prints the directory under PREFIX that this interpreter reads packages from: the user site
for PREFIX=~/.local, the directory on sys.path under PREFIX (e.g. /usr/local's dist-packages
on Debian), else PREFIX/lib/pythonX.Y/site-packages (to be put on PYTHONPATH)."""
import os
import site
import sys
import sysconfig

prefix = os.path.abspath(os.path.expanduser(sys.argv[1]))
inside = prefix.rstrip(os.sep) + os.sep
user = site.getusersitepackages()
if user.startswith(inside):
    print(user)
else:
    on_path = [p for p in sys.path if p.startswith(inside) and p.endswith(("site-packages", "dist-packages"))]
    print(on_path[0] if on_path else
          sysconfig.get_path("platlib", "posix_prefix", {"base": prefix, "platbase": prefix}))
