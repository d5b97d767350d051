#ifndef COMPILEDFILES_H
#define COMPILEDFILES_H

// The game's pictures and sounds are compiled into the executable, and every file read from there
// stays in the program's resident memory as the pages of the executable it was read from, long
// after its picture was decoded: over a whole game, more than a level's worth of pictures.
namespace compiledfiles {

// Lets the system take back the pages of the compiled-in files read so far. Their bytes stay where
// they are: a file read again is paged in again from the executable, as it was the first time.
// Does nothing where the system offers no way to do it safely.
void give_back_read_pages();

} // namespace compiledfiles

#endif // COMPILEDFILES_H
