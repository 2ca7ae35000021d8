// Internal: how the layer makes sure that what a connection writes goes into its own file, and only
// there. The watch of the engine's write-backs (the layer's file system layer) and the judgement of
// what a look at the file finds live here together, with their rule.
//
// A project's file may be changed under a connection by something outside the engines: a backup
// copied over it in place (`cp`, a file manager), or another file moved over its name (`mv`, rsync,
// restore tools). The engine would write its journal's pages into either as into its own file, and
// read them mixed with its own. The rule: every write a connection makes by name into files it
// shares with other programs (the file itself, its journal, the journal's index) is made only once
// the file at the path is judged its own, at that write; and a connection whose file is not its own
// (sealed for a copy, or no longer at its path) writes, cuts and deletes nothing by name.
//
// - The file's identity. The file the engine has open (device and inode) is taken from the engine's
//   own descriptor of it, as the engine opens it (its `fstat` of that descriptor), never from the
//   path; the path the engine opened is kept absolute (a symbolic link followed). The open ends by
//   comparing it with the file its checks began on and with the file the path names then: a file
//   moved over the project while it was being opened refuses the open by name, and nothing is
//   written, cut or deleted at the path. Before every write-back, as a write-back is about to write
//   into the file and as it ends, at each commit, as the commit's frame goes into the journal and
//   again once the journal is synced after it (before the engine shows the commit to any program),
//   at every close, and at the start of every read outside a transaction, the path must still name
//   that file (one `stat`). When it names another file (one moved over it) or none, the connection
//   writes nothing more, leaves the journal and its index (whose names it shares with the programs
//   on the file now at the path) to them, and refuses every step. A commit frame already in the
//   journal is made unreadable first, so that no program's recovery of the journal ever takes it.
//   A `stat` that fails otherwise (an I/O error, a stale handle of a network mount) proves no move:
//   the step it meets is refused only where nothing of that step is left to come back (a read; a
//   commit, whose frame is made unreadable), a write-back or a close's delete it meets is put off,
//   and nothing is sealed or marked for it. Nor does a read of the file that fails (the engine's I/O
//   error, not a read past the file's end) prove anything, at any look of the guard: the write-back
//   it meets is put off (its frames stay in the journal), nothing is sealed or marked for it, and the
//   step it meets is refused, with what the read met, only where nothing of that step is left to
//   come back (a read, a transaction begun or about to commit). A read past the file's end (a file
//   shorter than the page read) stays proof of a cut. But a file shorter than one page shows no
//   first page at all (every `cp` cuts the file to nothing first, and a copy that fails there leaves
//   it so), and so proves no other file in the project's place, at a look of a program at work or
//   at a write-back: nothing is sealed or marked for it, the write-back it meets is put off as for a
//   read that failed (no cut to size, no sync, no frames counted written back, and the page it wrote
//   not taken as known), and the step it meets is refused with the words of a damaged file where
//   nothing of it is left to come back. Where the engine has already counted the write-back's
//   frames written back as it meets such a file, that count is taken back (see the look that guards
//   the write, below). A file put there later whose first page differs is judged then. The open's own checks,
//   and its judgement of a file that changed as it was opened, keep their words for it.
// - The journal's index. The engine names the journal's index after the file's path, maps it as the
//   connection first reads and keeps it (the connections of one program on the file share it).
//   Removed (a tidy-up of files that look temporary) or replaced at its name, the next program that
//   opens makes an index of its own from the journal, with its own writer's lock and count of the
//   journal's frames: two programs would append their commits at the same place, and write the
//   journal back and start it again unseen by each other. So the index's identity (device and
//   inode) is taken where the engine first maps it (the file behind that mapping), and wherever the
//   path is asked for the file (every look, a transaction's start, the journal's writes, a
//   write-back as it starts and before its first write, the close and its deletes) the index's name
//   must still name that index. Where it is gone or another file, the step is refused by name, the
//   file is sealed and no mark is left: the journal holds every save that returned, and the program
//   on the index at the name, or the next open, makes its index from it; the connection writes
//   nothing more into the file, the journal or the index, and its close deletes neither. A commit
//   whose frame is in the journal as the index is found replaced (at the journal's sync after it,
//   or at the write-back after it) stands: the index at the name was made from the journal with it.
//   A `stat` of the name that fails otherwise proves nothing, as for the file. A write-back lists the
//   pages it writes from the index its engine mapped, and reads each page's frame from the journal
//   just before it writes the page: once another program on an index of its own has written the
//   journal back and started it again, the frames at those places are that program's new run's
//   pages, which would go into the file in the places of this run's. So before each of its page
//   writes after the first (after the engine read that page's frame), a write-back makes sure that
//   the index's name still names the index its engine mapped, and that the journal's header, read
//   through the engine's own handle of the journal, still holds the run the write-back began on.
//   Where either is not so, or the `stat` cannot tell, it writes nothing more and is put off (no
//   frame counted written back, the journal kept, no mark), and the next step's look refuses by the
//   index's words.
// - The first page. Every transaction of the layer rewrites the file's first page (its count of
//   transactions one on, and a fresh random IV), and a write-back copies the journal's pages into
//   the file as they stand. So the first page on disk changes only through a write-back, to one of
//   the journal's own first pages, or through something else rewriting the file. A connection
//   knows the page it last knew on disk (after the open, and after each of its own write-backs the
//   page that write-back wrote, as the watch saw it written), and the page it saw on disk as the
//   journal's present run began (one known while the run held no frame yet, or found as the journal
//   started again; not one a write-back of the run left), and judges every other page it finds
//   (FileGuard::look), never adopting one unseen: while no write-back can run (the engines'
//   write-back lock on the journal's index), the page must be, byte for byte, one of the journal's
//   own first pages within the frames written back, of a later count than the known page; or, once
//   the journal has started again since the known page (the write-backs in between out of sight), a
//   page of the same file's mark and a later count that the first state of the journal's present
//   run continues. Otherwise the file was rewritten. And whatever page it finds, and however it
//   judges it, every look (at a read's or a transaction's start, a write-back's before its first
//   write, the close's write-back) makes sure that the journal's present run continues the file:
//   where the journal started again since the run the connection knew (or it knows none), the run
//   began on that page (the run's first frame of the first page is of the next count, or the run has
//   no frame yet), or a write-back of the run left that page (one of the run's first pages within
//   the frames written back). Read from the journal once a run, the run is then the known page's.
//   A file whose first page is neither (an older backup, whose first page the connection last knew,
//   put back once the journal had started again) was rewritten: the step is refused by name, the
//   journal kept beside it and named in the mark (see the refusal mark), and nothing is written into
//   the file.
// - The file the open read. An open ends by judging the file the engine read against the file its
//   checks judged the journal on, before it writes anything or shows a row: the first page on disk
//   must be the one the checks read or, read while no write-back can run, one a write-back left
//   since, judged as above with the checks' page and the journal's run as the known ones (without a
//   shared index, as for a look that has the file to itself, the frames are read from the journal
//   itself). A copy written in place meanwhile refuses the open by name, and nothing is written, cut
//   or deleted at the path; a file still being written is judged once it stands still; an open that
//   cannot tell while it waits for the engine's locks (a write-back running on, a journal starting
//   again) is refused as one of a file in use. A page of the file's mark and a later count beside a
//   journal started again since (always so where the checks knew no run) is as much a later copy
//   written in place, while the engine keeps in memory what it read of the file before: the open's
//   end takes a later page, where its checks knew no run, only where the journal's index shows
//   another program's saves since the engine last read the file (their commits moved it on, and
//   the engine drops what it keeps at its next read); otherwise the open begins again, so that the
//   engine reads the file anew and the checks judge the journal against it, and one still unproven
//   when a write would stop waiting for another program is refused by name, as for a copy written
//   in place, writing nothing. A file shorter than it was as the open began was cut, or is being
//   written (a write-back never makes a file shorter): a backup of the file as it stands, copied in
//   place, has its very first page. Accepted: a copy landing in the same moments as another
//   program's write-back that empties the journal (its close, the end of its run of saves) is
//   judged as a page a write-back of a run out of sight left. A look, which writes nothing (and has
//   no shared index to give that proof), takes such a page at once: it is not begun again for it.
//   Before its own write-back of the saves waiting, an open that takes a journal by the file's
//   count alone (the file's first page none of the run's own: a program killed with saves waiting,
//   another program's saves held in the journal by a read) asks, once, whether the file reads whole
//   with the journal's saves over it (see below): a file that does not (a copy of another state of
//   the same count put in place) is refused by name as one the journal does not continue, nothing
//   is written, cut or deleted, and the copy stays as it was put. One whose read of a page of the
//   file or of the journal failed as the check ran (which the engine's check reports as it would a
//   damaged page: a bad sector, a flaky network mount) proves nothing either way, and is refused with
//   words of its own, writing nothing: a read of the project file (or of its journal) failed, the
//   saves waiting beside it are kept, and the project's folder is best copied to another disk; the
//   next open whose reads answer takes the saves. Its words name no other program, nor a damaged
//   file: a read that fails at every open (a bad sector only the check reads) would otherwise lock
//   the user out for ever with words that send them to look for one. So is an open whose read failed
//   at any earlier step (the first page as the password is checked against it, a frame as the
//   journal is judged, a page or frame the engine reads before the full check, the first page as
//   the open ends): whatever that step made of what it read (a password not valid, a damaged file or
//   journal, the engine's bare words), it proves nothing, and is refused with the failed read's
//   words, writing nothing, the journal kept. One the check cannot tell for
//   another program's locks (held past a write's wait, or the engine's own retries at the journal's
//   index running out) is refused as one of a file in use. An open with no
//   journal, or beside a run whose committed first page is the file's own byte for byte, or a look,
//   asks nothing.
// - A file shorter than its first page describes. The engine's header in the first page gives the
//   size of the database in pages (taken where the header says it is valid, as the engine takes
//   it). A file shorter than that was cut (a copy stopped half-way, a file cut short by hand), or is
//   still being written (a copy in place under way, whose first pages are already the file's own),
//   and nothing is written into it, by the open's own write-back or any other (the engine's own as
//   the last connection closes included: see below): a write-back finds it so as it is about to
//   make its first write, and is put off, the journal and its index staying beside the file. The
//   one exception is the file a write-back cut short after its first write leaves (it writes the
//   first page first, from the journal, then the pages that grow the file): every page the file
//   lacks (but the engine's lock page, which no frame holds) is then a frame of the journal's
//   present run not yet written back, and the next write-back completes it. Such a file is told by
//   the first page the journal wrote: its first page is, byte for byte, the page of a frame of the
//   present run not yet written back (any frame of the run where there is no shared index), which
//   no copy made elsewhere holds; a copy of the file's
//   own bytes under way, or one that stopped half-way, has the first page the file had before, and
//   is cut or being written, even where every page it has not written yet is in the journal. A file
//   a write-back cut short keeps passing whatever runs after it: a write-back that would skip the
//   first page (a reader's snapshot holds its latest frame back) would not complete it, and would
//   leave a first page written back, so it writes nothing into a file shorter than its first page
//   describes, and is put off until it can complete the file (every transaction of the layer
//   rewrites the first page, so a write-back that writes it reaches the journal's last commit). The
//   open waits for such a file to stand still, then opens it whole, or refuses it writing nothing: a
//   file cut before the open as a damaged one (as the engine reads such a file without saves
//   waiting), one that changed during the open as a file replaced as it was opened. A file cut
//   between a write-back's writes (after its first) would pass for one the write-back cut short once
//   its later writes and its cut to size had put the size back, with zeros where the cut took pages
//   no frame rewrites: a write-back never makes a file shorter but by its own cut to size, so a file
//   found shorter than its size as judged before the first write, or than the write-back's own
//   writes and cut to size have left it, before any later write, at that cut and before the sync
//   after it, and as the write-back ends, was cut; as is one whose size cannot be read there. The
//   write-back then writes, cuts and syncs nothing more, counts no frame written back (or has the
//   count taken back, where the engine counted them), and is put off as one that finds such a file
//   before its first write: the journal stays beside the file, the step it serves answered as that
//   one's is, and the file's own bytes put back open with every save that returned. A cut that lands
//   between that look and the write it guards, where the write grows the file, is hidden by the
//   write itself, and a file cut and grown back by something else keeps its size: as a write-back
//   that wrote ends (see the look that guards the write, below), once the first page and the size
//   have passed, the file system is asked whether the file has a hole among the pages of the
//   database that first page describes (`lseek` with SEEK_HOLE through the engine's own descriptor;
//   past the database's end the engine may leave one itself, as its cut to size lengthens a file
//   shorter than the journal's index says). Every page of a project's database is written but the
//   engine's lock page (the page that holds the engine's lock bytes, at 1 GiB, taken from the engine
//   itself), which the engine never writes: on a file system whose blocks are no larger than a page,
//   a database past it has a hole of exactly that page, which is no cut, and the file system is
//   asked again past it. So only such a cut leaves one (a hole that begins before the lock page, or
//   runs on past it, among them), where it took pages no frame rewrites: the write-back is put off
//   as for a file found shorter. Where the file system tells no holes, a file cut and grown back
//   between two writes of a write-back stays accepted (unless a page the write-back wrote went with
//   the cut).
// - The look guards the write itself. A write-back judges the first page on disk as it is about to
//   make its first write into the file, whatever page that is (a write-back skips the first page
//   when a reader's snapshot holds its latest frame back), in the file system layer and under the
//   write-backs' lock it holds: after the journal's sync and any wait for a reader (the close waits
//   up to half a second), not before them; and the file's size before each later write (see a file
//   shorter than its first page describes, above). A file found not its own gets nothing: the write-back
//   fails, the file is sealed, and the journal stays beside it. As a write-back that wrote ends,
//   while it still holds off every other write-back, the first page on disk must still be the one
//   it wrote, or the one it judged when it wrote none, and the path must still name the file; when
//   not, the file is sealed before the write-back cuts it to its size or starts the journal again,
//   and the file put in place may hold part of the journal's pages. It is looked at as the
//   write-back cuts the file to its size, once more as the sync of the file after it ends (a sync
//   takes a while, and a copy whose cut waited for it lands just after it), before the write-back
//   marks its frames written back, and a last time as it takes the readers' locks to start the
//   journal again: a file put in place meanwhile leaves the frames in the journal. A write-back that
//   does not write every frame (a reader's snapshot holds the latest back) is looked at as it lets
//   the readers in again, once it has marked its frames written back. The first page and the size
//   say nothing of the other pages: a copy of the file's own bytes put back between two writes (the
//   same size and first page) undoes the pages written before it. So, once they have passed, every
//   page the write-back wrote must still hold what it wrote: the last bytes of the last write at each
//   place (its random IV and MAC, which no other state of the page holds), read back through the
//   engine's own handle, but for a page its own cut to size took; where it wrote every frame, as the
//   sync of the file ends, before the engine counts them; otherwise as it lets the readers in again,
//   where the engine has counted them. A file with that first page and size but a page the
//   write-back wrote undone is a copy of a state since that first page was written (the state the
//   journal's run began on, perhaps with pages of the run's earlier write-backs, which every frame
//   written again makes whole), and one with a hole among its database's pages was cut (see above):
//   the write-back is put off as one that met a cut, and the next look judges the file as it stands
//   (the user's own bytes, which the journal continues). So is one whose pages cannot be read back,
//   which proves nothing. Once the engine has counted the write-back's frames written back (at those
//   looks, and as the write-back ends), a file at the path that is not the one it wrote (cut,
//   shorter than a page, being copied, rewritten, moved, or one the look could not tell; and, at
//   those looks, one with the page it wrote or judged but shorter than the database that page
//   describes: cut since, to its first pages, the write-back put off as for a file shorter than a
//   page, as it is where the file's size cannot be read, which proves nothing; or with a page it
//   wrote undone, or a hole among its database's pages, the write-back put off as above) gets that
//   count taken back for every program on the journal, before
//   any can read or start the journal again by it, while the write-back still holds off every other
//   one (the engine's own locks are neither taken nor let go for it): every program then reads the
//   run's frames from the journal, never from the file, no close removes the journal as written
//   back, and the next write-back writes them all again, once the file's own bytes are back.
//   Where a write-back of the run counted frames written back and the journal goes on past them,
//   every program reads the pages it wrote from the file: the look at the start of a read or a
//   transaction (whose first page is the known one, or one it has just judged a write-back left),
//   and a write-back as it is about to make its first write past those frames, also make sure that
//   the file still holds one of them, byte for byte (a page the write-back wrote, which no later
//   frame of the run writes again: a copy made elsewhere never holds it). A file that does not is
//   not the one the count stands for: a copy of the state the run began on (a backup of the run's
//   start put back, which no read found damaged) gets the count taken back, while no write-back can
//   run (the write-back then writes nothing, and the next one writes every frame into it); any
//   other file was rewritten. A write-back put off, before its first write or as it ends, proved
//   nothing of the file: no look follows it, and the next step's look judges what is there then.
// - The count taken back reaches every program. A look takes a count back while no write-back can
//   run and under the writer's lock of the journal's index, the lock every commit holds as it moves
//   the index's header on (this connection's engine holds it in its own transaction or write-back;
//   otherwise it is taken for the moment, waiting up to a tenth of a second for another program's
//   save; a write-back before its first write waits for none, and is put off): with the count, the
//   header moves on as a commit moves it (its count of changes one on, its checksum made again, its
//   second copy first), and every engine, at its next read, drops the pages it keeps in memory, as
//   after any other program's save, instead of reading by the count from them. A look that cannot
//   take the writer's lock, or finds the file lacking what the count stands for while another
//   program's write-back runs on, or the journal starting again as it reads, looks again a moment
//   later; a step that still cannot tell is refused as one of a file in use, never run by the
//   count. A write-back that has just counted frames its file lacks, and a copy found to continue
//   the journal's run, take the count back whatever the lock: where another program's save holds
//   it, that save moves the header on itself, as it finds the count taken back (it begins again,
//   or is refused at its commit), or with its commit. Every take-back, once the count has gone,
//   also moves on a number in the index that only grows (the engine leaves that word unused), by
//   which a transaction tells a count taken back since its snapshot, even one counted again since.
// - A look comes before the engine fixes the snapshot of the step it guards. A read outside a
//   transaction looks before its statement's first step. A transaction's snapshot is fixed as it
//   begins (and with it the count its reads go by), and it looks then, holding the file for
//   writing; the number of take-backs is noted before the snapshot is fixed. Where a count was
//   taken back since (by its own look, or by another program while it waited for the writer's lock
//   or after it), it begins again, reading every frame of the run from the journal, and the pages
//   its engine read by the count are dropped first (an engine takes the index's header as it
//   stands once a transaction is rolled back, and would keep them). A transaction whose count was
//   taken back after its snapshot was fixed, found at its commit (by its commit's look, or by
//   another program, and perhaps counted again since by a write-back), may have read by it pages
//   the file no longer holds: its commit is refused as a read of a copy of the run's start is,
//   sealed and refused as one of a file replaced, nothing of it saved, and the journal named in the
//   mark only where the file in place does not continue its run. Where the count went under its
//   writer's lock, the transaction moves the index's header on before it begins again or is
//   refused. A transaction begun again where no count was taken back (the number moved on between
//   the note and the snapshot) reads nothing amiss.
// - Nothing deleted by name. The engine's close deletes the journal and its index once it holds the
//   file's exclusive lock and has written the journal back; a connection sealed for a copy, or whose
//   path no longer names its file, is never given that lock, so its close writes back, cuts and
//   deletes nothing; and as the close is about to delete them (it asks whether the journal is kept),
//   the path is judged once more, and again at the delete of the index and of the journal. The
//   engine's write-back as its last connection closes takes no lock of the journal's index (it
//   holds the file alone), so the watch never sees it begin, and nothing would judge the file it
//   writes into: unless the close's own write-back (judged as any other) just emptied the journal,
//   the close seals the file as a look's is sealed (no mark) before the engine's close, whose
//   write-back then writes nothing into the file and deletes neither the journal nor its index (it
//   still removes a journal with nothing left to write back). So saves put off for a file not proved
//   whole (cut, being copied, unreadable) wait in the journal for the next program. A look
//   that has the file to itself is sealed from the start, but still removes its own empty journal
//   when the path names its file. A failed open writes, cuts
//   and deletes nothing at the path, whatever failed (the engine's first read, the taking up of the
//   journal, the open's end judgement, its own write-back of the saves waiting, anything after the
//   engine opened the file): until the open hands it to its caller, a connection is closed as one
//   whose file is not its own, and it names no save refused, its write-back's included (the saves
//   waiting are another program's, which returned, and belong to the file they continue). The
//   engine deletes a journal by name only as a close judged it may, or as a file is made: the one
//   it would delete beside a file it reads as of no pages (as `cp` cuts a file before it writes
//   the copy) is kept, and the open refused.
// - The refusal mark. A connection refused for a file rewritten in place leaves a small mark beside
//   the path (`<file>-refused`, a few lines of text) naming the run of the journal it leaves when
//   that run holds saves not written back and does not continue the file in place, and, when pages
//   its write-back wrote are in its file as it stands (a copy put in place, once it has stopped
//   changing; their random IVs and MACs tell them from any copy's), that file by its content: its
//   size and a digest of its bytes. A mode, owner, time, link or attribute changed leaves the
//   content, and the file refused; a different file put in place opens. The mark names the run
//   refused only for the saves refused in it: the connection's own commits in it since its last
//   step that returned (a save whose write-back after its commit met the copy, the saves of a run
//   of saves whose later step or end is refused), named from its own commits where the journal's
//   index cannot be read. Where saves that returned wait before them, the refused saves are cut
//   from the run's end as for a move (below), where they end it and no write-back began on them;
//   otherwise (another program saved after them, a write-back began on them) the run stays refused
//   whole, whatever another program names it. A run that holds no refused save (or none once they
//   are cut) is named the journal of the file that was in place as the copy came, its saves those
//   that returned on it (another program's, or this one's), with the first page the connection saw
//   the run begin on where it saw it begin (it held no frame yet): the file a copy replaced in place
//   is gone, and its own bytes put back (the user's copy of the state the run continues) open with
//   them. An open's own write-back names no run.
// - A file moved away. A save that returned to its program (a save in a run of saves returns with
//   the run's end) is never refused later, nor lost by following a refusal's advice. So a connection
//   that finds its file moved away names only the saves of its own step refused now (a save whose
//   own write-back met the move, a run whose end is refused, the earlier saves of a run whose commit
//   is refused), and only in its own run of the journal: a run it committed into (known from its own
//   writes) or one its write-back found at the path, never a run the programs on the file now at the
//   path began. Its refused saves are cut where they end the run and nothing of them went into the
//   file moved away (the index's header cleared, so that every program reads the run again from the
//   journal, and then their first commit frame made unreadable), whatever waits before them: a run
//   that has not ended holds no save that returned, but another program that finds the move cannot
//   tell its saves from those that did. The cut is made under the writer's and the write-backs'
//   locks, taking only those the connection's engine does not hold (a refused step that is a
//   transaction holds the writer's: the transaction is ended as soon as the mark is written,
//   wherever in it the refusal came, so that its engine lets the lock go and takes the cleared
//   header as every other program does). It writes twice, and its program may die between the two
//   (a kill, a crash, the machine's killer of a program short of memory: the journal's sync takes
//   milliseconds), so its order keeps the journal, as every program rebuilds the index from it, and
//   the index agreeing at every moment: both copies of the index's header are cleared first, and
//   only then is the header of the frame that commits the first refused save written as zeros and
//   the journal synced. While the cut's locks are held no engine (the suite's or the engine's
//   shell) reads, writes or writes back by the index, or rebuilds it: a read begun meanwhile waits
//   (and is refused as for a file in use where the engine's retries run out), a write-back is busy,
//   and a read already under way keeps its snapshot until it ends. So a program killed before the
//   frame's write leaves the refused saves whole in the journal every program rebuilds from (a
//   killed program's committed saves, as for one killed before the cut), and one killed after it
//   leaves them cut for every program. The other order would leave, for a program killed between
//   the two, an index that counts every frame after the zeroed one while the journal, as a rebuild
//   reads it, ends there: the other programs would go on saving after the refused saves, and the
//   next rebuild would lose those saves without a word. Where the frame's write or the sync fails,
//   the header stays cleared (every program reads the journal as it stands), the cut answers not
//   cut, and the run is named refused whole, as one that cannot be cut; the old header is never put
//   back, as a program may have read the journal again since. Once the header is cleared, the
//   connection's commits since its last step that returned no longer name frames of the run (the
//   programs that rebuild the index write theirs in those places), and it never cuts them again.
//   A read begun before the cut (the engine's own shell) holds off every program's
//   rebuild of the index until it ends: their steps wait for it, and are refused as for a file in
//   use. Where that run holds no save that returned besides them, and
//   nothing of them went into the file moved away, the mark names the run as refused, as for a
//   copy: that file opens without it as it is (where they could not be cut, the run stays refused
//   whole, whatever a program that finds the move later names it). Where it also holds saves that
//   returned (the
//   connection's own or another program's: a program on another file cannot add to a run holding
//   saves its file does not continue, so every commit in the run is the file's), or a write-back
//   began writing the refused saves into the file moved away (which holds every save that returned
//   before them: refused, it would lose them, and opened without the run it would be a mixture), the
//   mark names the run as the journal of the file moved away, by that file's content, taken while
//   no write-back runs, and says when that file had no name left (the link count of the engine's
//   own descriptor of it 0: the move overwrote it, or it was deleted): that file put back opens with
//   it, and any other file at the path is refused by name while it lies beside it. So a move gives
//   that file the saves that returned, and of a refused step's only those its refusal says it may
//   hold: those a write-back wrote into it, and those that could not be cut (another program
//   committed after them). A
//   move found while the connection's own run holds no save not written back leaves no mark.
// - What the mark holds off. The next open refuses a file the mark names, with or without its
//   journal beside it, and a journal of the run it names as refused, even one that continues the
//   file now in place (a backup taken just before the refused saves); every write-back of the suite
//   refuses them too. A journal it names as another file's is refused beside any file but that one:
//   one of that content, or that file as its own programs write the journal into it (a page of it,
//   byte for byte, one of the run's frames, which only a write-back of the run puts there; that
//   file changed elsewhere, still holding such a page written back before the move, is left to the
//   open's own check, which refuses a journal that no longer continues it), looked at again once
//   the file stands still. That refusal shows a way in whatever became of that file: put back, it
//   opens with the journal; where it is gone, or was changed since (and so is refused in turn),
//   moving the journal and its index out of the folder lets the file in place open as it is,
//   without those saves (said first where that file had no name left as the move was found). That
//   file's open takes the journal, and from then on the line has served: the open drops it, as its
//   programs change what the file holds. A journal it names as the file's a copy replaced goes only
//   into a file its run continues, asked as every look asks it of the page on disk: a page a
//   write-back of the run left (the checks' own: one of the run's committed first pages, byte for
//   byte), or a page of the file's mark that the run's first frame of the first page follows on from
//   by one count (but the page the mark says a program saw the run begin on, where one did, byte for
//   byte), the file reading whole with the journal (asked by the open, once, as above). Beside a file
//   the open's checks refuse the journal for (an older backup, another copy or project), their
//   refusal keeps its words and adds whose saves the journal holds, and that that file opens with
//   them once its own bytes are put back; beside another file the checks pass (a backup taken while
//   a write-back ran, which does not read whole with them; a run that holds no first page), the
//   refusal says whose saves the journal holds, that the file's own bytes put back open with them,
//   and that where no copy of them is left, moving the journal and its index out of the folder lets
//   the file in place open as it is, without those saves. A file that is no project is refused as
//   ever. The open that takes the journal has served the line, and drops it. The open that finds
//   nothing the mark names any longer (another file in place, the journal gone or started again)
//   removes it.
// - A read the engine finds damaged. When its first page is no longer the known one (judged as
//   above), the file was replaced. Otherwise the file is looked at once more when it has stopped
//   changing (its size and change time the same a moment apart), and only then asked whether it was
//   written since the connection was made (its change time moved on): `cp` cuts the file first, and
//   the cut file may show its new size before its new change time. A file written since whose every
//   page, and every frame of the journal not yet written back, now passes the check was being written
//   under the read (as `cp` writes it), and was replaced. A file that still fails is damaged, as is
//   one nothing wrote since the connection was made (a damage it held from the start). A copy that
//   holds the very state the journal's present run continues (its first page, byte for byte, the
//   known one or the one the connection saw on disk as the run began, and the state the run began on:
//   every program reads the run's pages from the journal, and the file's other pages are that
//   state's; the file's own bytes put back, as a backup taken while saves waited is) refuses no save
//   of the run: the mark then names no journal, and the next open's checks take the journal into it,
//   so the saves that returned come back (a connection with a save in the run that has not returned
//   names the run as any other). Where a write-back of the run finished in part, every program reads the
//   pages it counted written back from the file, which a backup of the run's start lacks: the count
//   is taken back for every program, as above, while no write-back can run, and every program reads
//   the run whole from the journal over the copy (a backup taken after that write-back holds those
//   pages as the journal does). The look asks the same of a file it finds rewritten (a backup of the
//   run's start put back after a write-back of the run cut short or killed after its first write,
//   whose first page the connection had taken for known). A copy a read still finds damaged once it
//   stands still, with the run's frames over it, does not continue the run (a backup taken while a
//   write-back ran, some of its pages older than others): its mark names the journal, as beside any
//   other file. That read is made by a connection of its own, sealed from the start: it writes, cuts
//   and deletes nothing.
// - Whether the journal's run continues the file in place. Every place that names a journal in a mark
//   asks it of the page on disk, whatever page the connection knows (a later state the user's copy
//   undid, a run that began out of its sight): a read's, a transaction's and a commit's look, the
//   close, the idle write-back (one whose look before its first write found the file rewritten,
//   having written nothing, too), and a damaged read (with its side check, as above). Besides a copy
//   of the state known byte for byte (as above), the run continues a file whose first page is one a
//   write-back of the run left, or is of the file's mark with the run's first frame of the first
//   page of that mark and one count on; where the file also holds what a write-back's count stands
//   for (no count is taken back for a page not known byte for byte) and reads whole with the
//   journal's saves over it (read by a connection of its own, as above). Not so a file other than
//   the page on which the connection saw this very run begin (it held no frame yet), where the run
//   follows on from that page, nor a run that holds no first page (a program outside the suite
//   saved it): their journal is named in the mark.
// - What the journal holds past its end. The engine rebuilds the journal's index from the journal
//   from its first frame on, while each frame is of the run its header names and its checksum runs
//   on from the frames before it, and counts the frames up to the last that commits. Frames past the
//   one where it stops are leftovers of earlier writes at those places (a run's refused saves cut,
//   whose places another program's later saves partly took; a writer killed part-way; a journal a
//   program outside the suite wrote), never a damaged journal, however they chain among themselves;
//   and every count of a journal's frames read from the journal itself (without the shared index)
//   stops where the engine stops, never at the journal's size. What the open's check refuses as
//   damaged is a frame changed in place inside the log, which would make the engine drop the saves
//   from there on unseen: the frame after the one it stops at runs on from that one, and that one's
//   page fails its own check, or its header is no frame's of the run (its salts or number changed),
//   or the frame after it runs on from it as the frames before it leave the checksum (only its stored
//   checksum changed). A leftover frame is whole and of the run, and ran on from other frames. The
//   refusal says which it found: pages that fail the file's check, or a frame's header changed.
// - Reading whole. A file reads whole with a journal where, read with the journal's saves over it
//   as the engine reads it, it passes the engine's full check: every page and its links, and every
//   index against its table. A copy of another state of the same count (the project copied
//   elsewhere and saved on there) may pass each page's own check, and the engine's quick check,
//   with the journal's pages over its own, and yet hold an index that finds rows its table does not
//   hold: it does not read whole, and the journal does not continue it. The looks ask it as above,
//   and the open as it takes a journal by the file's count alone (see the file the open read).
//
// Accepted, not checked: a save refused in a run of the journal that also holds saves that returned,
// where it cannot be cut from the run's end (another program saved after it, a write-back began on
// it): the run stays refused whole,
// and the saves that returned in it go with it, the refusal's words followed; a frame inside the
// journal's log changed in place in its commit word alone (the file's size after a commit, in its
// header; its page and stored checksum as written), which the open's check takes for a leftover of
// an earlier write in its place: the engine stops there, and that frame's save and every later one
// are dropped unseen (such a frame is whole and of the run, and the next runs on from it, as a
// leftover is; no program of the suite writes a frame's header in place but the cut of refused
// saves, whose zeros end the run where they are); the other way, a leftover frame whose page a
// power loss tore while its header stayed (the engine's writes of a frame not yet synced, done out
// of order), followed by a leftover that runs on from it, refused as a damaged journal; a copy or a move
// landing in the microseconds between the read or `stat`
// that judges the file and the write it guards (for a commit, from the check after the journal's
// sync to the engine's update of the journal's index), which a busy machine can stretch; another
// program opening on an index made anew and committing in the moment between a commit's look (just
// before the engine commits) and the commit's frames going into the journal, as for a move (a commit
// after that is refused at its frame); another program opening on an index made anew, and writing the
// journal back over a write-back of this program, in the moment between that write-back's look at
// the index and the journal's header before a page write and that write, as for a cut; an engine
// that began its read in the moment between a count taken back and the header moved on (it reads by
// what it kept in memory until that read ends); a count a write-back took back while another
// program's save held the writer's lock, when that save is given up (no commit moves the header
// on); the user's copy of a run's start where the connection cannot tell it is one (the journal
// started again out of its sight, then a write-back of the run was killed after its first write; a
// copy taken after a write-back of part of the run that wrote the first page): refused; a program
// outside the suite that writes the file, its journal or the journal's index in place (the engine
// shell's own write-back among them); a copy whose count is exactly that of the state the journal's
// saves began on, which reads whole with them over it (its own changes on the pages they rewrite are
// lost), put in place while saves wait, when no program found it before the next open, or when only
// programs that did not see the run begin found it (they knew a later state, or the run began out of
// their sight): they do not name the journal refused (a program that saw the run begin on the page
// it knows does); such a copy that does not read whole with them, when only programs that took its
// first page for one a write-back of a run out of their sight left found it (they read it mixed with
// the journal's pages, and their save, idle write-back or close writes the journal's saves into it,
// which then fails the engine's full check: asking that check at such a look would cost up to half
// a second on 10,000 chainages at every first look after another program's write-back while saves
// wait); a copy taken while a write-back ran, put in place while
// saves wait, when no program found it damaged before the next open, where its first page is one of
// the run's own (the open's full check refuses one the run began on by the count), or before a
// write-back that judges only its first page writes into it; a file cut and grown back between two
// writes of a write-back, on a file system that tells no holes, when no page the write-back wrote
// went with the cut; a file cut inside its last block and grown back at once (no hole to find); a
// copy of a shorter state written over the project in place without cutting it first (`dd
// conv=notrunc`) after a write-back grew the file and counted its frames (the one counted page the
// look checks lies past the copy's end: saves that returned were lost in 6 of 80 unforced tries); a
// copy still being written after the file stood still for the moment the mark waits; a file
// a mark named, put back at the path after an open of another file there removed the mark; a file
// moved over the project and opened by a program before any program of the file moved away found
// the move, when the journal's saves continue it (a copy of the same count); saves left in the
// journal by a program that has ended, when no program that wrote or wrote back in that run finds
// the move.
#pragma once

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dao/detail/pagecipher.h"

namespace dao::detail {

using FirstPage = std::array<unsigned char, FileKey::kPageSize>;
struct FirstPagesInJournal;  // filecheck.h
struct CheckedFile;          // filecheck.h

// A run of the write-ahead journal: its two salts, which both change whenever the journal starts
// again from its beginning, and which every frame of the run carries.
using JournalRun = std::array<unsigned char, 8>;

// --- the layer's file system layer -------------------------------------------------------------

// The layer's wrapper of a connection's database file.
struct SealableFile;

// The name of the file system layer the layer's connections open their files through: the engine's
// own, but that a rollback journal beside a file is never seen, so never played back into the file
// (the check before the open refuses one by name; this closes the moment between that check and
// the engine's first read), and that the database file and its write-ahead journal are watched and
// can be sealed (see above).
const char* layerVfs();

// What a read of a connection's database file gave.
enum class FileRead {
  Whole,   // the bytes asked for
  Short,   // the file ends before them: it was cut, or is being written
  Failed,  // the read itself failed (an I/O error of the disk, a stale network mount): no proof of
           // anything about the file
};

// Reads `size` bytes at `at` of a connection's database file as they stand on disk, and then the
// file's size when `fileSize` is given (taken only after a whole read), through the engine's own
// handle of the file (a handle of the same file opened and closed beside it would drop the
// engine's locks on it). Failed when there is no file (null).
FileRead readMainFile(SealableFile* f, unsigned char* out, int size, std::int64_t at,
                      std::int64_t* fileSize = nullptr);

// The state of the connection's write-ahead journal as the engine's shared index of it describes
// it: every program with the file open maps the same index.
struct JournalIndex {
  JournalRun salts{};
  std::uint32_t pageSize = 0;
  std::uint32_t frames = 0;  // committed frames of this run
  // Frames written back into the file: done, or begun by a write-back (one cut short or killed may
  // have written any of them).
  std::uint32_t writtenBack = 0;
  // Frames a write-back wrote and finished (the file holds them whole).
  std::uint32_t finished = 0;
  // Moved on by every commit, and as the journal starts again: a reader whose copy of the index
  // differs from the index as it stands drops the pages it keeps in memory.
  std::uint32_t changes = 0;
};

// Reads the shared journal index of a connection's database file: false when it has none, or it is
// being rebuilt. The salts change only under the write lock; the frames grow with every commit of
// any program.
bool readJournalIndex(SealableFile* f, JournalIndex& out);

// Holds off every write-back of the journal into the file, by any program, while it lives (the
// engine's checkpoint lock on the shared index): the file then changes only by something outside
// the engines. A write-back running as it is made is waited for up to `waitMs`.
class WriteBacksHeld {
 public:
  enum class State {
    Held,     // no write-back can run
    Busy,     // a write-back ran on past the wait
    NoIndex,  // the connection has no shared index (it has the file to itself, or has not read)
  };
  WriteBacksHeld(SealableFile* f, int waitMs);
  ~WriteBacksHeld();
  WriteBacksHeld(const WriteBacksHeld&) = delete;
  WriteBacksHeld& operator=(const WriteBacksHeld&) = delete;
  State state() const { return state_; }

 private:
  sqlite3_file* file_ = nullptr;
  State state_ = State::NoIndex;
};

// A page a write-back wrote into the file: where, and the last bytes of what it wrote (its MAC,
// made over a random IV: no copy of the file made elsewhere holds the same).
struct PageWritten {
  std::int64_t at = 0;
  std::array<unsigned char, 16> tail{};
};

// What the engine's write-backs of the journal into the connection's database file did with the
// file's first page, as the watch saw it.
struct FirstPageWrittenBack {
  // A write-back wrote the first page, `page`, and found it on disk as it ended; `run` is the run
  // of the journal as it ended, when `runKnown`.
  bool written = false;
  FirstPage page{};
  bool runKnown = false;
  JournalRun run{};
  bool runEmpty = false;  // the run held no frame as the write-back ended (it started it again)
  // A write-back found the file unreadable, cut, or the path not told as it ended, and was put off:
  // nothing was proved of the file then (the next look judges it).
  bool putOff = false;
  // A write-back found the file no longer the connection's, and the file is sealed (it stays so):
  // as it was about to make its first write (nothing was written; `moved` when the path names
  // another file or none), or as it ended (`writtenInto`: the file was rewritten under it after it
  // began writing, and may hold part of the journal's pages: `pages`, those it wrote).
  bool refused = false;
  bool moved = false;
  bool writtenInto = false;
  std::vector<PageWritten> pages;
};

// What the write-backs did with the first page since the last take (the last one that wrote it).
FirstPageWrittenBack takeFirstPageWrittenBack(sqlite3* db);

// How a connection's database file is sealed: from then on every write into it fails, the engine's
// own write-back as its last connection closes included.
enum class Seal {
  // A look that has the file to itself, or a close whose own write-back did not empty the journal:
  // it writes nothing back, but its close still removes a journal with nothing left to write back
  // while the path names its file.
  Look,
  // A file that is no longer the connection's (rewritten under it, or no longer at its path): its
  // journal and the journal's index no longer belong to it, and are never cut, rewritten or
  // deleted by it.
  Refused,
};
void sealMainFile(sqlite3* db, Seal how);

// While it lives, a file is being made on this thread: the engine, taking up the write-ahead journal
// for a file of no pages yet, deletes the journal it has just made beside it. Otherwise the layer's
// connections delete a journal by name only as a close judged they may.
class MakingAFile {
 public:
  MakingAFile();
  ~MakingAFile();
  MakingAFile(const MakingAFile&) = delete;
  MakingAFile& operator=(const MakingAFile&) = delete;

 private:
  bool before_;
};

// Whether a write into the connection's journal found the path no longer naming its file (the
// write was refused, and the file is sealed).
bool journalFoundFileMoved(sqlite3* db);
// Whether a write into the connection's journal found the journal's index at its name not the one
// the engine mapped (the write was refused, and the file is sealed).
bool journalFoundIndexReplaced(sqlite3* db);
// Whether a write into the connection's journal could not tell where the path leads (its `stat`
// failed): the write was refused, nothing is sealed. Asked once: the answer is cleared.
bool journalCouldNotTell(sqlite3* db);

// What the path of a connection's file names, as a `stat` of it answers, and then the name of the
// journal's index beside it.
enum class PathLook {
  AtPath,      // the connection's file, and beside it the index its engine mapped
  Moved,       // another file, or none
  CannotTell,  // a `stat` failed otherwise than with "no such file" (no proof of a move)
  // The connection's file, but the index beside it is gone or another file (removed, or made anew
  // by a program that opened since): the programs on it count the journal's frames apart.
  IndexReplaced,
};

// The `stat` by which the guard asks what a path names: the system's, unless a test puts its own in
// its place (null: the system's again), to make one fail as a network mount may.
using PathStat = int (*)(const char* path, struct stat* out);
void usePathStat(PathStat stat);

// The `lseek` by which the guard asks the file system where a file's holes and data lie (SEEK_HOLE,
// SEEK_DATA): the system's, unless a test puts its own in its place (null: the system's again), to
// answer as a file system of small blocks does.
using HoleSeek = off_t (*)(int fd, off_t from, int whence);
void useHoleSeek(HoleSeek seek);

class FileGuard;
// Every write-back of the connection `db` asks `guard` before it writes into the file, and every
// commit before its frame goes into the journal, as long as the guard lives (null: nothing is
// asked). Called as the connection is made, and as each of its transactions begins (the journal is
// opened by the engine once the file is read).
void guardWriteBacks(sqlite3* db, FileGuard* guard);

// --- the judgement -----------------------------------------------------------------------------

enum class FirstPageLook {
  Known,        // the page on disk is the one the connection knows
  WrittenBack,  // a later page a write-back left (now known)
  Rewritten,    // something else rewrote the file
  CannotTell,   // another program's write-back ran on, or the journal started again meanwhile
  // As an open ends: a later page that a write-back of a run out of sight may have left, or a copy
  // written in place; no save of another program moved the journal's index on since the engine
  // last read the file, so the two cannot be told apart (and the engine keeps what it read).
  Unproven,
  // As an open ends: the file is shorter than the database its first page describes, and stood
  // still so: it was cut (a copy that stopped half-way, a file cut short by hand).
  Cut,
  // A read of the file failed: nothing is proved either way.
  Unreadable,
  // The file is shorter than one page (cut, or cut first by a copy that has written nothing yet): it
  // shows no first page, and so no other file in the project's place; nothing is proved either way.
  ShorterThanAPage,
  // The journal's run is not proved to continue the file, or the file lacks what a write-back's count
  // of frames written back stands for, and it could not be judged or the count taken back (another
  // program's write-back ran on, another program's save held the writer's lock, the journal started
  // again as it was read), after looking again: the step is refused as one of a file in use, never
  // run by the count.
  InUse,
};

enum class BeforeFirstWrite { Write, Moved, Rewritten, Wait };

// What a connection knows of its file, and how it judges what it finds there (see the rule above).
class FileGuard {
 public:
  FileGuard() = default;
  FileGuard(const FileGuard&) = delete;
  FileGuard& operator=(const FileGuard&) = delete;
  ~FileGuard();

  // As the connection is made: `real` the file the engine opens (its symbolic links followed), `key`
  // the key it was opened with (a password or a raw key text). From now on the connection's
  // write-backs ask this guard before they write into the file.
  void start(sqlite3* db, const std::filesystem::path& real, std::string key);
  // As the connection closes: the key is wiped from memory, and nothing more is judged.
  void stop();

  // Takes the identity of the file the engine has open, from the engine's own descriptor of it
  // (from the path only where the engine's descriptor was not seen), and its change time now.
  void knowFile();
  // Whether the identity of the file is known.
  bool fileKnown() const { return fileKnown_; }
  // What the path names (the file, while it is not known), and then the name of the journal's index
  // (whereIsTheIndex).
  PathLook where() const;
  // Whether the journal's index at its name is the one the connection's engine mapped (AtPath; also
  // while the engine has mapped none), or gone or another file (IndexReplaced), or its `stat` failed
  // otherwise (CannotTell).
  PathLook whereIsTheIndex() const;
  // Whether the file the engine has open is the one of this device and inode.
  bool isFile(dev_t device, ino_t inode) const;

  // An outermost transaction of the connection begins: its frames in the journal are told from
  // those of the transactions before it.
  void transactionBegins();
  // The connection's step returned to its caller: the saves it committed so far are no longer
  // refusable (see the rule above).
  void savesReturned();
  // How many times a write-back's count of frames written back was taken back, by any program of
  // the suite on the file (a look, a write-back as it ends or before its first write, a copy found
  // to continue the journal's run): a number in the journal's shared index that only grows, moved
  // on by every take-back once the count has gone. 0 without a shared index (nothing is taken back
  // there).
  std::uint32_t takeBacks() const;
  // An outermost transaction's look has passed, and found takeBacks() as it was before the engine
  // fixed the transaction's snapshot (`takeBacksBeforeTheSnapshot`): the count its snapshot fixed
  // is the one the look judged. Whether a count was taken back since (by this connection or another
  // program, and perhaps made again by a write-back since): the transaction may have read pages by
  // it that the file no longer holds.
  void noteCountAtBegin(std::uint32_t takeBacksBeforeTheSnapshot);
  bool countTakenBackSinceBegin() const;
  // Moves the journal's index's header on, as a commit does, where this connection's engine holds
  // the writer's lock (in its transaction): a count another program took back under that lock left
  // the header for it, and no engine may keep pages it read by that count.
  void moveIndexHeaderOnUnderTheWritersLock();

  // Takes what the file's first page holds on disk now, and the run of the journal beside it: while
  // no write-back runs, waiting a moment for one; what was known stays when one runs on. Failed:
  // the read failed, and nothing was taken.
  FileRead knowFirstPage();
  // As an open ends: the file the engine read is judged against the file the open's checks judged
  // the journal on, `checked` its first page and `run` the journal's run as they read them (none:
  // there was no journal, or its saves did not show that page to be the one it stands beside). The
  // first page on disk must be that one or, read while no write-back can run, one another program's
  // write-back left since (judged as a page this connection did not write, with those as the known
  // ones); the page so judged becomes the known one. A write-back running on, or a journal starting
  // again as it is read, is waited for up to `waitMs`, and a file still being written until it
  // stands still. A file shorter than `atLeast` bytes (its size as the open began: a write-back
  // never makes a file shorter) was cut, or is being written; so is one shorter than the database
  // its first page describes (see cutShort). Known or WrittenBack: the open goes on; Rewritten: the
  // file's content changed otherwise; Cut: it is shorter than its first page describes, standing
  // still; CannotTell: still undecided after the wait; Unreadable: a read of the file kept failing.
  //
  // A page a write-back of a run out of sight left (see judge) is taken only where the journal's
  // index has moved on since knowIndexAsRead: another program's saves are then in sight, and the
  // engine drops the pages it keeps in memory at its next read. Otherwise Unproven: the open begins
  // again, or is refused as one of a file replaced. A look (`writes` false), which writes nothing
  // and has no shared index, takes such a page at once: what it reads is the file as it stands.
  FirstPageLook knowCheckedFirstPage(const FirstPage& checked, const std::optional<JournalRun>& run,
                                     std::int64_t atLeast, int waitMs, bool writes = true);
  // Takes the journal's index as it stands once the open's last statement has read the file: the
  // engine's own copy of it is this one or an earlier one.
  void knowIndexAsRead();
  // Whether the file's first page on disk is, byte for byte, `page` (read through the engine's own
  // handle; false when the file is shorter than a page).
  bool firstPageOnDiskIs(const FirstPage& page);
  // Takes the run of the journal the known first page stands beside, inside a transaction that holds
  // the file for writing (no program can start the journal again meanwhile).
  void knowRunWhileWriting();
  // The run of the known page is no longer known (a look that could not tell).
  void forgetRun() { runKnown_ = false; }
  // Looks at the first page on disk: one read of it while it is the known one, the journal's run is
  // the one it stands beside and the file holds what a write-back's count stands for (one page read
  // while a count stands); otherwise it is judged while no write-back can run, and a page a
  // write-back left becomes the known one, the journal's run and count judged against it
  // (judgeRunAndCount). A read that keeps failing is Unreadable, a file that stays shorter than a page
  // ShorterThanAPage: no proof of anything; a run or count that cannot be judged InUse.
  FirstPageLook look();
  // Whether the file, `size` bytes with the first page `page` on disk, is shorter than the database
  // that page describes (a header the engine takes as valid).
  bool shorterThanItsFirstPageSays(const FirstPage& page, std::int64_t size) {
    return missingPages(page, size).has_value();
  }
  // The size in bytes of the database the first page `page` describes (a header the engine takes as
  // valid); none where the page does not say (another file's, or a header not valid).
  std::optional<std::int64_t> databaseBytes(const FirstPage& page);
  // After a write-back of this connection that wrote the first page: that page is the known one.
  void wroteFirstPage(const FirstPageWrittenBack& wrote);
  // Asked by the watch as a write-back of this connection is about to make its first write into
  // the file, at `firstWriteAt`, under the write-backs' lock it holds: `read` is how the read of the
  // first page as it stands went, `onDisk` that page when Whole, `size` the file's size, `index` the
  // journal's index (null when there is none). A page another program's write-back left becomes
  // the known one. Wait: it cannot tell now (a read that failed, a file shorter than a page), or the
  // file is shorter than the database its first page describes and either was cut or is being
  // written (see cutShort), or was cut short by a write-back and this one skips the first page (a
  // reader's snapshot holds its latest frame back), so would not complete it; nothing is written,
  // and the write-back is tried again later.
  BeforeFirstWrite beforeFirstWrite(FileRead read, const FirstPage& onDisk, std::int64_t size,
                                    const JournalIndex* index, std::int64_t firstWriteAt);
  // The engine closed the file: nothing more is asked.
  void fileClosed() { file_ = nullptr; }
  // Whether a look is running (a damaged read met within it is not looked at again).
  bool looking() const { return looking_; }

  // Whether a refusal mark beside the file names the journal's present run or the file itself.
  // While there is no mark, one look at its name.
  bool marked();
  // Leaves (or completes) the refusal mark for a file found rewritten in place: where `nameTheRun`,
  // the journal's run when it holds saves not written back (see the rule above: the saves of the
  // connection's step refused now as refused, cut from the run's end where saves that returned wait
  // before them and they can be, the run otherwise refused whole; a run of saves that returned as
  // the journal of the file the copy replaced); and the connection's file itself by its content when
  // some of the pages a write-back wrote, `written`, are in it (a copy put in place, once it has
  // stopped changing). `ownWriteBackWroteNothing`: the write-back begun last is this connection's,
  // refused before its first write. Whether it names the file.
  bool leaveMark(const std::vector<PageWritten>& written, bool nameTheRun,
                 bool ownWriteBackWroteNothing = false);
  // Leaves (or completes) the mark for the file found moved away (see the rule above), cutting the
  // refused saves out of the journal where it can; `written`: when this connection's write-back met
  // the move, the pages it wrote into the file (null when something else found the move). Whether
  // the file moved away may hold saves of the step refused now (the refusal says so).
  bool leaveMarkForMove(const std::vector<PageWritten>* written);

  // Whether the file at the path was written since the connection was made (its change time moved
  // on): by a write-back, or by something else.
  bool writtenSinceOpen() const;
  // Waits until the file at the path has stopped changing: its size and change time the same a
  // moment apart (a copy being written moves them on with every write), a few seconds at most.
  // Whether it changed meanwhile.
  bool waitTillStill() const;
  // Whether every page of the file (but the engine's lock page, which the engine never writes), and
  // of the journal's frames not yet written back, passes the file's check now, looked at while no
  // write-back runs.
  bool pagesWhole();
  // Whether the journal's present run continues the file in place (the connection having no save in
  // the run that has not returned), looked at while no write-back runs. The file holds the very state
  // the run began on as the connection knew it: its first page is, byte for byte, the known one or
  // the one the connection saw on disk as the run began, and the run began on that page's state (its
  // first frame of the first page is of the next count). Every program reads the run's pages from the
  // journal, but those a write-back of the run counted written back (it finished in part), which it
  // reads from the file: the count is then taken back, so that every program reads them from the
  // journal too. Or, whatever page the connection knows, the first page on disk is one a write-back
  // of the run left, or of the file's mark with the run's first frame of the first page of that mark
  // and one count on (but for a connection that saw this run begin on another page it follows on
  // from), the file holds what the count stands for, and it reads whole with the journal's saves
  // over it (see the rule above); a copy of the state known too, where `readsWholeToo` (a read found
  // it damaged).
  bool journalContinuesTheFileInPlace(bool readsWholeToo = false);
  // Whether the file in place reads whole with the journal's saves over it, as the engine reads it:
  // its pages, their links and every index against its table pass the engine's full check. Read by
  // a connection of its own, sealed from the start (it writes, cuts and deletes nothing), waiting up
  // to `waitMs` for another program's locks. FileReadFailed, JournalReadFailed: a read of the file, or
  // of its journal, failed as the check ran (the engine reports a page it could not read as it would
  // a damaged one): nothing is proved of either. CannotTell: it could not be read otherwise (another
  // program's locks were not had, another file is at the path).
  enum class ReadsWhole { Yes, No, CannotTell, FileReadFailed, JournalReadFailed };
  ReadsWhole readsWholeWithTheJournal(int waitMs);

 private:
  friend void guardWriteBacks(sqlite3* db, FileGuard* guard);
  // `outOfSight`, when given, is set when the page is taken for one a write-back of a run out of
  // sight left (the journal started again since the known page), rather than one of the journal's.
  FirstPageLook judge(const FirstPage& now, const std::optional<JournalIndex>& index,
                      bool* outOfSight = nullptr);
  // judge() as an open ends (see knowCheckedFirstPage); `index` as read while no write-back can
  // run (null: none); `writes` false for a look.
  FirstPageLook judgeAtTheOpensEnd(const FirstPage& now, const JournalIndex* index, bool writes,
                                   bool* outOfSight = nullptr);
  // marked(), with the journal's index as given (null: no journal is named).
  bool markNames(const JournalIndex* index);
  // Whether the file, `size` bytes with the first page `page` on disk, is shorter than the database
  // that page describes (a header the engine takes as valid), other than as a write-back cut short
  // after its first write leaves it (it writes the first page first, from the journal): `page` is,
  // byte for byte, a frame of the journal's present run not yet written back, and so is every page
  // missing (`index`, read while no write-back can run; without one, every frame of the run as the
  // journal itself holds it). Such a file was cut (a copy stopped half-way), or is still being
  // written (a copy of the file's own bytes has the first page the file had before), and nothing
  // goes into it.
  bool cutShort(const FirstPage& page, std::int64_t size, const JournalIndex* index);
  // The pages the file, `size` bytes with the first page `page`, lacks of the database that page
  // describes: from the first past its end (or cut through) to the last; none when it lacks none,
  // or the page does not say (another file's, or an engine's header not valid).
  std::optional<std::pair<std::uint32_t, std::uint32_t>> missingPages(const FirstPage& page,
                                                                      std::int64_t size);
  FileKey* key();
  // Whether `page`, byte for byte the known page or the one the connection saw on disk as the run
  // began, is of the state the journal's present run (`index`, read while no write-back can run)
  // began on: the run's first frame of the first page is of the next count (a run of no frames yet
  // begins on whatever state is there).
  bool runBeganOn(const FirstPage& page, const JournalIndex& index);
  // Whether the run `journal` (as firstPagesInJournal read it) follows on from the state whose first
  // page is `page`: its first frame of the first page is of the next count, or it has none.
  bool runFollows(const FirstPage& page, const FirstPagesInJournal& journal);
  // Whether the first page `first` (a run's first frame of it) is of the file's state after `page`:
  // of the next count, and of its mark where `ofItsMark`.
  bool followsOn(const FirstPage& page, const std::vector<unsigned char>& first, bool ofItsMark);
  // Whether `page` is, byte for byte, the known one or the one the connection saw on disk as the
  // run began.
  bool knownByteForByte(const FirstPage& page) const;
  // Whether the first page `page` is of the file's mark: that of the page known (any, where the
  // page known has none yet: a file gets its mark in its first transaction).
  bool ofTheFilesMark(const FirstPage& page);
  // Whether the file holds, byte for byte, a page a write-back of the journal's present run
  // counted written back (frames 1 to `index.finished`), which every program reads from the file:
  // a page of those frames that no later frame of the run writes again. One is enough: a copy of
  // the run's start holds none of them (each written with its own random IV). True where there is
  // none, or it cannot be told (a read that failed, a journal started again as it was read).
  // `fresh`: not the page found at an earlier look of the same count (a later frame may have come).
  bool holdsThePagesCounted(const JournalIndex& index, bool fresh);
  // What judgeRunAndCount finds.
  enum class RunVerdict {
    Stands,      // the run continues the file, which holds what the count stands for
    TakenBack,   // the file is a copy of the state the run began on: the count was taken back
    Rewritten,   // something else rewrote the file
    CannotTell,  // not judged now (see FirstPageLook::InUse)
  };
  // The page on disk, `page`, is the known one (or was just taken for it): whether the journal's
  // present run continues the file, and the file holds what a write-back's count of the run's frames
  // stands for, before the engine reads by them. `index` as read (while no write-back can run when
  // `held`); none where its header is cleared or being made again (the run is then read from the
  // journal, and the engine that rebuilds the index counts nothing written back). A run other than
  // the known page's must have begun on that page, or hold it within the frames written back (a
  // write-back of the run left it): read from the journal once a run, it is then the known page's. A
  // file lacking a page the count stands for, found while no write-back can run, is a copy of the
  // state the run began on, which gets the count taken back for every program (under the writer's
  // lock, waiting up to `writersWaitMs` for another program's save), or was rewritten.
  RunVerdict judgeRunAndCount(const FirstPage& page, const JournalIndex* index, bool held, int writersWaitMs);
  // The run part of judgeRunAndCount, for a run other than the known page's (`present`).
  RunVerdict judgeRun(const FirstPage& page, const JournalIndex& present, bool held);
  // look() once the quick look found something to judge: looked at while no write-back can run,
  // again a moment later where it could not tell.
  FirstPageLook lookWhileNoWriteBackRuns();
  // The known page was just taken. It is the state the journal's present run began on, or the next
  // run begins on: the page the connection saw on disk as the run began, where `sawItEmpty` (the run,
  // knownRun_, held no frame yet: the connection saw it begin there) or `judgedToStartIt` (the
  // journal started again since the page known before, and the run's first frame of the first page
  // follows on from the page). A page a write-back of the present run left (cut short, killed, or of
  // a part of the run) is not. The first page known stands for it until one is seen (the run's first
  // frame of the first page then says whether the run began on it: see
  // journalContinuesTheFileInPlace).
  void noteRunStart(bool judgedToStartIt, bool sawItEmpty);

  sqlite3* db_ = nullptr;
  SealableFile* file_ = nullptr;             // the engine's file, while it is open
  std::filesystem::path path_, wal_, index_, mark_;  // absolute, as the engine opened the file
  std::string keyText_;
  std::unique_ptr<FileKey> key_;  // made from keyText_ when a changed first page is to be read
  bool fileKnown_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::int64_t openedChangeSec_ = -1, openedChangeNsec_ = -1;  // the file's change time then
  FirstPage knownFirst_{};
  bool firstKnown_ = false;
  JournalRun knownRun_{};
  bool runKnown_ = false;
  FirstPage runStartPage_{};  // see noteRunStart
  bool runStartKnown_ = false;
  // The run the connection saw begin on runStartPage_, holding no frame yet as the page was known
  // (none: it was judged to begin there, or the page stands for the run's start until one is seen).
  std::optional<JournalRun> runStartSeen_;
  // The page holdsThePagesCounted last found for a count (the run and its frames counted), and its
  // bytes as the journal holds it (number 0: none).
  struct Counted {
    JournalRun salts{};
    std::uint32_t finished = 0;
    std::uint32_t number = 0;
    std::vector<unsigned char> page;
  };
  std::optional<Counted> counted_;
  std::optional<JournalIndex> indexAsRead_;  // see knowIndexAsRead
  // takeBacks() before the snapshot of the connection's outermost transaction (noteCountAtBegin).
  std::optional<std::uint32_t> takeBacksAtBegin_;
  bool looking_ = false;
  // The digest of the file's content last taken for a mark that names a content, and the state of
  // the file then (a file unchanged since is not read again).
  struct Digested;
  std::shared_ptr<Digested> digested_;  // shared: the type is complete only in the guard's unit
};

// --- a file as the file system knows it ------------------------------------------------------------

// A copy put in place, a write-back or any other write moves a file's change time on.
struct FileState {
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t changedSec = 0, changedNsec = 0, size = 0;
  friend bool operator==(const FileState&, const FileState&) = default;
  // The same file, not changed since.
  bool sameUnchanged(const FileState& o) const {
    return device == o.device && inode == o.inode && changedSec == o.changedSec &&
           changedNsec == o.changedNsec;
  }
};
std::optional<FileState> fileStateOf(const std::filesystem::path& file);

// Waits until the file at `file` has stopped changing: its size and change time the same a moment
// apart (a copy being written moves them on with every write), a few seconds at most. Whether it
// changed meanwhile.
bool waitTillStill(const std::filesystem::path& file);

// --- the refusal mark at the open ----------------------------------------------------------------

// The mark beside `file`.
std::filesystem::path refusalMarkOf(const std::filesystem::path& file);

// What the open makes of the mark beside `file` (the file the path leads to, named `name` in
// messages, which name the mark and the journal where they are): it throws kDamaged when the mark
// names the file as it stands (refuseMarkedFile, before the file is looked at), the journal beside
// it as the journal of a file moved away while the file is another (refuseJournalOfFileMovedAway,
// before the file's own checks judge that journal), or, once the file's own checks have passed
// (`checked`), the journal beside it as refused, or as the journal of the file a copy replaced
// beside a file the journal's run does not continue (refuseMarkedJournal; whether the file reads
// whole with it the open asks once its connection is made). An open that succeeded removes a mark
// that names nothing there any more (removeStaleMark: the file's content was found not the one named
// as the open began; it is not read again), and the line of a journal that has served.
void refuseMarkedFile(const std::filesystem::path& file, const std::string& name);
void refuseJournalOfFileMovedAway(const std::filesystem::path& file, const std::string& name);
void refuseMarkedJournal(const std::filesystem::path& file, const std::string& name,
                         const CheckedFile& checked);
void removeStaleMark(const std::filesystem::path& file);
// Whether the mark beside `file` names the journal beside it as the journal of the file a copy
// replaced in place: its saves returned, and belong to that file.
bool markNamesTheEarlierFilesJournal(const std::filesystem::path& file);
// The refusal of that journal beside a file it does not continue (by the checks' page, or as the
// file fails to read whole with it); and the sentence the checks' own refusal of it gains.
std::string earlierFilesJournalRefusal(const std::filesystem::path& file);
std::string earlierFilesJournalSentence(const std::filesystem::path& file);

}  // namespace dao::detail
