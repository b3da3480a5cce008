/* A qemu TCG plugin that counts executed guest instructions per translated
 * block and writes, at exit, one line per block that ran:
 *
 *     <guest address, hex> <instructions in the block> <times executed>
 *
 * preceded by a line "total <instructions>". Built by bench/arm_frames.sh
 * against qemu-plugin.h from Debian's qemu source package; run as
 *     qemu-arm -plugin libqemu_count.so,out=FILE[,marks=MARKS] ...
 * With marks=MARKS it also writes to MARKS, one a line, the instructions
 * executed up to each frame mark: a write() to descriptor -1 of MARK_LENGTH
 * bytes (bench/bench_frames.cpp makes one after every presented frame).
 * The counts are exact for blocks that run to their end (an exception in
 * the middle of a block is counted as the whole block). */
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <qemu-plugin.h>

QEMU_PLUGIN_EXPORT int qemu_plugin_version = QEMU_PLUGIN_VERSION;

struct block {
	uint64_t vaddr;
	uint64_t insns;
	uint64_t count; /* bumped by inline code each time the block runs */
};

enum { CHUNK = 8192 };

struct chunk {
	struct chunk *next;
	size_t used;
	struct block b[CHUNK];
};

static struct chunk *chunks;
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static char out_path[4096];
static char marks_path[4096];

/* The length of the marking write(); bench_frames.cpp's FRAME_MARK. */
static const uint64_t MARK_LENGTH = 0x5CF3A1u;
/* The guest's write() on ARM EABI. */
static const int64_t SYS_WRITE = 4;

static uint64_t executed; /* every instruction so far, when marks are kept */
static uint64_t *marks;
static size_t n_marks, cap_marks;

static struct block *new_block(void)
{
	if (!chunks || chunks->used == CHUNK) {
		struct chunk *c = calloc(1, sizeof *c);
		if (!c) {
			abort();
		}
		c->next = chunks;
		chunks = c;
	}
	return &chunks->b[chunks->used++];
}

static void tb_trans(qemu_plugin_id_t id, struct qemu_plugin_tb *tb)
{
	(void)id;
	pthread_mutex_lock(&lock);
	struct block *b = new_block();
	b->vaddr = qemu_plugin_tb_vaddr(tb);
	b->insns = qemu_plugin_tb_n_insns(tb);
	pthread_mutex_unlock(&lock);
	qemu_plugin_register_vcpu_tb_exec_inline(tb, QEMU_PLUGIN_INLINE_ADD_U64, &b->count, 1);
	if (marks_path[0]) {
		qemu_plugin_register_vcpu_tb_exec_inline(tb, QEMU_PLUGIN_INLINE_ADD_U64, &executed,
							 qemu_plugin_tb_n_insns(tb));
	}
}

static void on_syscall(qemu_plugin_id_t id, unsigned int vcpu, int64_t num, uint64_t a1, uint64_t a2,
		       uint64_t a3, uint64_t a4, uint64_t a5, uint64_t a6, uint64_t a7, uint64_t a8)
{
	(void)id, (void)vcpu, (void)a2, (void)a4, (void)a5, (void)a6, (void)a7, (void)a8;
	if (num != SYS_WRITE || (uint32_t)a1 != 0xFFFFFFFFu || (uint32_t)a3 != MARK_LENGTH) {
		return;
	}
	pthread_mutex_lock(&lock);
	if (n_marks == cap_marks) {
		cap_marks = cap_marks ? 2 * cap_marks : 1024;
		marks = realloc(marks, cap_marks * sizeof *marks);
		if (!marks) {
			abort();
		}
	}
	marks[n_marks++] = executed;
	pthread_mutex_unlock(&lock);
}

static void write_marks(void)
{
	FILE *f = fopen(marks_path, "w");
	if (!f) {
		perror(marks_path);
		return;
	}
	for (size_t i = 0; i < n_marks; i++) {
		fprintf(f, "%llu\n", (unsigned long long)marks[i]);
	}
	fclose(f);
}

static void at_exit(qemu_plugin_id_t id, void *p)
{
	(void)id;
	(void)p;
	if (marks_path[0]) {
		write_marks();
	}
	FILE *f = fopen(out_path, "w");
	if (!f) {
		perror(out_path);
		return;
	}
	uint64_t total = 0;
	for (struct chunk *c = chunks; c; c = c->next) {
		for (size_t i = 0; i < c->used; i++) {
			total += c->b[i].insns * c->b[i].count;
		}
	}
	fprintf(f, "total %llu\n", (unsigned long long)total);
	for (struct chunk *c = chunks; c; c = c->next) {
		for (size_t i = 0; i < c->used; i++) {
			const struct block *b = &c->b[i];
			if (b->count) {
				fprintf(f, "%llx %llu %llu\n", (unsigned long long)b->vaddr,
					(unsigned long long)b->insns, (unsigned long long)b->count);
			}
		}
	}
	fclose(f);
}

QEMU_PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t *info, int argc,
					   char **argv)
{
	(void)info;
	snprintf(out_path, sizeof out_path, "qemu_count.out");
	for (int i = 0; i < argc; i++) {
		if (strncmp(argv[i], "out=", 4) == 0) {
			snprintf(out_path, sizeof out_path, "%s", argv[i] + 4);
		} else if (strncmp(argv[i], "marks=", 6) == 0) {
			snprintf(marks_path, sizeof marks_path, "%s", argv[i] + 6);
		}
	}
	qemu_plugin_register_vcpu_tb_trans_cb(id, tb_trans);
	if (marks_path[0]) {
		qemu_plugin_register_vcpu_syscall_cb(id, on_syscall);
	}
	qemu_plugin_register_atexit_cb(id, at_exit, NULL);
	return 0;
}
