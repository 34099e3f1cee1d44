# A build tree configured against the libraries of scripts/build-deps names their prefix in its
# CMake cache. When the libraries have since been built anew under another prefix (other pins,
# flags or compilers) and the old one is gone, that tree cannot link any more: it starts afresh.
empty_tree_configured_for_other_libraries() {  # empty_tree_configured_for_other_libraries BUILD_DIR PREFIX
  local build_dir=$1 prefix=$2 marker=$1/.rcg-deps-prefix
  mkdir -p "$build_dir"
  if [ "$(cat "$marker" 2>/dev/null)" != "$prefix" ]; then
    find "$build_dir" -mindepth 1 -delete
    echo "$prefix" >"$marker"
  fi
}
