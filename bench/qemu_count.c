/* A qemu TCG plugin that counts executed guest instructions per translated
 * block and writes, at exit, one line per block that ran:
 *
 *     <guest address, hex> <instructions in the block> <times executed>
 *
 * preceded by a line "total <instructions>". Built by bench/arm_frames.sh
 * against qemu-plugin.h from Debian's qemu source package; run as
 *     qemu-arm -plugin libqemu_count.so,out=FILE ...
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
}

static void at_exit(qemu_plugin_id_t id, void *p)
{
	(void)id;
	(void)p;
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
		}
	}
	qemu_plugin_register_vcpu_tb_trans_cb(id, tb_trans);
	qemu_plugin_register_atexit_cb(id, at_exit, NULL);
	return 0;
}
