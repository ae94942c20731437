# Copies the program FROM to TO without the run path the build tree gives it,
# as it is installed: the loader then looks for its libraries where the
# system keeps them, not first in the build tree's folders.
file(COPY_FILE "${FROM}" "${TO}" ONLY_IF_DIFFERENT)
file(RPATH_REMOVE FILE "${TO}")
